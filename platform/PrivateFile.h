#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// A file that holds patients' data (the database, its backups, clinic.txt, a
// receipt PDF, an exported price list) is written beside its final name and
// renamed over it at the end. Whatever was at the path, a link included, is
// replaced and never followed or written through; an earlier file's mode is
// never inherited. The result is a regular file of the operator's, 0600,
// synced to disk with its folder; on failure the path is as it was.
//
// For writers that hand the file to another library by name (SQLite), as
// the database and its backups are: make a PrivateFile, let the library
// write tempPath() (the folder must be trusted: see Trust.h), close the
// library's handle, then commit(). Anything not committed is removed.
class PrivateFile {
public:
    // Creates the temporary file, 0600, in the folder of `path`.
    explicit PrivateFile(QString path);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Empty while all went well; otherwise why not, in the operator's language.
    const QString& error() const { return m_error; }
    QString tempPath() const { return m_temp; }
    // Appends to the temporary file; false (with error()) when it cannot.
    bool write(const QByteArray& bytes);
    // Syncs the file, renames it over the path and syncs the folder. False
    // (with error()) when any step fails; the path then is as it was.
    bool commit();

private:
    bool fail(const char* step);

    QString m_path;
    QString m_temp;
    int m_fd = -1;
    QString m_error;
};

// Syncs a folder's entries to disk: a file created, renamed or removed in it
// is not durable before. False when the folder cannot be opened or synced.
bool syncFolder(const QString& folder);

// The whole of `bytes` as `path`, as a PrivateFile writes it. Empty when
// done; otherwise why not, in the operator's language (the caller names the
// file).
QString writePrivateFile(const QString& path, const QByteArray& bytes);

} // namespace platform
