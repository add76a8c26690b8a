#include "help/Guide.h"

#include <array>

namespace help {

namespace {
constexpr std::array<Guide, 2> guides{{
    {fees::Window::Multisite, "kikyoguide", "multisite", "多部位入力", "Button110"},
    {fees::Window::Sprainentry, "ayameguide", "sprainentry", "捻挫・打撲・挫傷入力(サンプル)", "Button38"},
}};
} // namespace

QString Guide::pageUrl(const QString& page) const
{
    return QStringLiteral("qthelp://%1/doc/%2").arg(nameSpace(), page);
}

const Guide& guide(fees::Window window)
{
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
