/*
 * Shows and hides a form's named controls for one display mode, and lists any name in a mode table
 * that the form does not contain. Controls are found by object name, so applyDisplayMode silently
 * skips a name with no match, and only missingControls reports it.
 */
#include "widgets/DisplayModes.h"

#include <QWidget>

namespace widgets {

void applyDisplayMode(QWidget* form, std::span<const DisplayMode> modes, char mode)
{
    for (const DisplayMode& row : modes) {
        if (row.mode != mode)
            continue;
        // Hidden names are applied before shown ones, so a name in both lists ends up visible. The
        // loop does not stop at the first matching row, so a later row for the same mode overrides
        // an earlier one.
        for (const auto& [names, visible] : {std::pair{row.hidden, false}, std::pair{row.shown, true}})
            for (const char* name : names)
                if (QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name)))
                    control->setVisible(visible);
    }
}

QStringList missingControls(const QWidget* form, std::span<const DisplayMode> modes)
{
    QStringList missing;
    // Every row is checked whatever its mode, and a missing name is listed once for each time it
    // appears in the table.
    for (const DisplayMode& row : modes)
        for (const auto& names : {row.hidden, row.shown})
            for (const char* name : names)
                if (!form->findChild<QWidget*>(QString::fromLatin1(name)))
                    missing << QString::fromLatin1(name);
    return missing;
}

} // namespace widgets
