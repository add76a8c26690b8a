#pragma once
#include <QString>

namespace tables {

// Creates each missing folder of `path` readable by its owner only (0700),
// whatever the umask: the records hold patients' names and injuries. Folders
// that exist are left as they are. Throws DatabaseError when one cannot be made.
void makePrivateFolders(const QString& path);

} // namespace tables
