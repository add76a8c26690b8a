#pragma once
#include <QString>
#include <cstdio>

// What the command-line programs print, in the locale's encoding, so the
// Japanese of their messages reads right on the terminal that started them.
namespace platform {

inline void write(const QString& text, FILE* to)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

// A line on standard output.
inline void say(const QString& line)
{
    write(line + u'\n', stdout);
}

// A line on standard error.
inline void complain(const QString& line)
{
    write(line + u'\n', stderr);
}

} // namespace platform
