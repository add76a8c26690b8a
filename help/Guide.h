#pragma once
#include "fees/Catalog.h"

#include <QString>

namespace help {

// What tells the two help programs apart.
struct Guide {
    fees::Window window;
    const char* program;       // "kikyoguide": file names of the program and its collection
    const char* windowProgram; // the window it explains: "multisite"
    const char* windowTitle;   // the window's application title, as the operator knows it

    QString nameSpace() const { return QStringLiteral("jp.harunire.%1").arg(QLatin1String(program)); }
    // Where a page lives inside the compiled help: qthelp://<namespace>/doc/<page>.
    QString pageUrl(const QString& page) const;
    // The designed name of the window's "ヘルプ" button, from its wiring table.
    const char* helpButton() const;
};

const Guide& guide(fees::Window window);
const Guide* guideByName(const QString& name); // by program or window program; null when neither

} // namespace help
