/*
 * Puts each of the two windows beside the facts of its help program in one fixed table. Lookups go
 * by window or by program name, and each entry builds its help URLs and finds its window's help
 * button.
 */
#include "help/Guide.h"

#include "fees/Rules.h"
#include "platform/Programs.h"

#include <array>

namespace help {

namespace {
constexpr Guide guideOf(fees::Window window, const platform::ProgramFacts& program)
{
    return {window, program.helpProgram, program.name, program.title};
}
constexpr std::array<Guide, 2> guides{{
    guideOf(fees::Window::Multisite, platform::multisiteProgram),
    guideOf(fees::Window::Sprainentry, platform::sprainentryProgram),
}};
} // namespace

QString Guide::pageUrl(const QString& page) const
{
    return QStringLiteral("qthelp://%1/doc/%2").arg(nameSpace(), page);
}

const char* Guide::helpButton() const
{
    // Returns the name of the first row in the window's wiring table whose family is Help, or null
    // when no row has it.
    for (const fees::ButtonRow& row : fees::buttonRows(window))
        if (row.family == fees::Family::Help)
            return row.name;
    return nullptr;
}

const Guide& guide(fees::Window window)
{
    // Multisite takes the first entry and any other window value the second.
    return window == fees::Window::Multisite ? guides[0] : guides[1];
}

const Guide* guideByName(const QString& name)
{
    for (const Guide& g : guides)
        if (name == QLatin1String(g.program) || name == QLatin1String(g.windowProgram))
            return &g;
    return nullptr;
}

} // namespace help
