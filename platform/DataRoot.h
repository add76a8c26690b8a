#pragma once
#include <QString>

namespace platform {

// Where the installation keeps its data: $HARUNIRE_ROOT when set to an
// absolute path, else $XDG_DATA_HOME/harunire when that is absolute, else
// ~/.local/share/harunire.
QString dataRoot();
// The folder of the shared database: <root>/sa.
QString databaseFolder();
// The database file in a database folder: <folder>/tables.sqlite3. Its name
// lives here, below the table layer, so the trust rule can check the file
// and its side files without knowing tables.
QString databaseFile(const QString& folder);
// A program of the installation, e.g. the help program: <root>/<name>.
QString programPath(const QString& name);

} // namespace platform
