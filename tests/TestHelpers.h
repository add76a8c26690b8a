#pragma once
// What many tests need the same way: text from UTF-8 literals, QString shown
// as text in failure messages, the error boxes a test provokes, the files of
// this build, file modes and the single-instance socket of a running program.
#include "platform/ErrorBox.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Readable failures: QString as text rather than as UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The messages of the error boxes shown while it lives, in order, instead of
// the boxes; the sink that was there before comes back after.
class RecordedErrors : public QStringList {
public:
    RecordedErrors() : m_previous(platform::setErrorSink([this](QWidget*, const QString& m) { append(m); })) {}
    ~RecordedErrors() { platform::setErrorSink(m_previous); }
    RecordedErrors(const RecordedErrors&) = delete;
    RecordedErrors& operator=(const RecordedErrors&) = delete;

private:
    platform::ErrorSink m_previous;
};

// A file of this build by its path below the build folder, such as
// "/tools/harunire-initdb".
inline QString inBuild(const char* path)
{
    return qEnvironmentVariable("HARUNIRE_TEST_BIN_DIR") + QString::fromUtf8(path);
}

// The permission bits of a file or folder; -1 where it cannot be read.
inline int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The socket a running copy listens on in the session folder `runtime`
// (XDG_RUNTIME_DIR), by the name it runs under: a window's class, a help
// program's name.
inline QString instanceSocket(const QString& runtime, const char* name)
{
    return runtime + QStringLiteral("/harunire-%1-%2").arg(::getuid()).arg(QLatin1String(name));
}
