#pragma once
#include <QString>

namespace tables {

// Creates each missing folder of `path` readable by its owner only (0700),
// whatever the umask: the records hold patients' names and injuries. Folders
// that exist are left as they are. Throws DatabaseError when one cannot be made.
void makePrivateFolders(const QString& path);

// A file that holds patients' records, made beside its final path under a
// name of its own (created new, never through a link, 0600 whatever the
// umask), and put in place by rename once written and synced: readers see
// the old file or the whole new one, and a link at the final path is
// replaced, never followed. Destroyed before commit(), it removes itself.
class PrivateFile {
public:
    explicit PrivateFile(QString finalPath);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    const QString& tempPath() const { return m_temp; }
    int handle() const { return m_fd; }
    // Syncs the file, renames it over the final path and syncs the folder,
    // so the name survives a power cut too. Throws DatabaseError.
    void commit();

private:
    QString m_final;
    QString m_temp;
    int m_fd = -1;
};

} // namespace tables
