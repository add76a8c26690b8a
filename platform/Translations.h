#pragma once
#include <QStringList>

namespace platform {

// Every window of ours is Japanese by design, so Qt's own texts (the print
// preview's toolbar, the print and file dialogs, a box's right-click menu,
// the help's index and search) are shown in Japanese too, whatever the
// session's locale. Needs the application object. Returns the catalogues
// that could not be loaded (empty when all were); a missing one leaves
// those texts in English, which is no reason to refuse to start.
QStringList installQtTranslations();

} // namespace platform
