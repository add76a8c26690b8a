#pragma once
// What the help of a window says, for tests that hold a page to the
// behaviour it describes.
#include "help/Content.h"

#include <gtest/gtest.h>

inline QString helpPage(fees::Window window, const char* file)
{
    for (const help::Page& page : help::pages(help::guide(window)))
        if (page.file == QLatin1String(file))
            return page.body;
    ADD_FAILURE() << "the help has no page " << file;
    return {};
}

// Both helps say `sentence` on the page `file`, word for word.
inline void expectBothHelpsSay(const char* file, const char* sentence)
{
    for (fees::Window window : {fees::Window::Multisite, fees::Window::Sprainentry})
        EXPECT_TRUE(helpPage(window, file).contains(QString::fromUtf8(sentence)))
            << help::guide(window).program << " " << file << ": " << sentence;
}
