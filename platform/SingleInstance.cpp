#include "platform/SingleInstance.h"

#include "platform/DataRoot.h"
#include "platform/Trust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

// The socket is a plain Unix-domain socket: Qt's local sockets live in its
// network module, which would load a network and Kerberos stack into every
// start for one line of text.
namespace platform {

namespace {

constexpr int waitMs = 3000;
// "raise\n", or "raise TOKEN\n" with the start's activation token.
constexpr char raiseWord[] = "raise";
constexpr char raiseDone[] = "ok\n";
constexpr qsizetype maxToken = 256;
constexpr qsizetype maxRequest = sizeof raiseWord + maxToken + 1;

// A token is printable ASCII without blanks, as the desktops make them;
// anything else is not passed on.
bool isToken(const QByteArray& token)
{
    return token.size() <= maxToken
           && std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

// The token this start was given to bring a window forward with: Wayland's
// activation token, else the X11 startup notification's id.
QByteArray ownToken()
{
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (const QByteArray token = qgetenv(name); !token.isEmpty() && isToken(token))
            return token;
    return {};
}

// The lock's descriptor, held open until the process ends. Close-on-exec so a
// started help program does not inherit the lock and outlive us holding it.
int lockFd = -1;

// A folder under the shared temp folder is only safe when it is ours and
// nobody else can write into it.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & 077) == 0;
}

struct SocketAddress {
    sockaddr_un addr{};
    socklen_t size = 0;
};

// Empty when the path does not fit a socket address.
std::optional<SocketAddress> socketAddress(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    SocketAddress a;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof a.addr.sun_path))
        return std::nullopt;
    a.addr.sun_family = AF_UNIX;
    std::memcpy(a.addr.sun_path, name.constData(), std::size_t(name.size()));
    a.size = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(name.size()) + 1);
    return a;
}

// One start asking the holder to come forward: reads a line, answers it and
// goes. Anything but the request, or more than it without a line end, is
// dropped without an answer.
class RaiseConnection : public QObject {
public:
    RaiseConnection(int fd, SingleInstance* instance, std::function<void(const QByteArray&)> raise)
        : QObject(instance), m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_raise(std::move(raise))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &RaiseConnection::read);
    }
    ~RaiseConnection() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }

private:
    void read()
    {
        char chunk[32];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n > 0)
            m_line.append(chunk, n);
        const qsizetype end = m_line.indexOf('\n');
        const QByteArray word(raiseWord);
        const bool mayBeRequest = word.startsWith(m_line.left(word.size())) && m_line.size() <= maxRequest;
        if (n > 0 && end < 0 && mayBeRequest)
            return; // more to come
        if (end >= 0) {
            const QByteArray line = m_line.left(end);
            if (line == word)
                m_raise({});
            else if (line.startsWith(word + ' ') && isToken(line.mid(word.size() + 1)))
                m_raise(line.mid(word.size() + 1));
            ::send(m_fd, raiseDone, sizeof raiseDone - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        m_notifier.setEnabled(false);
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    std::function<void(const QByteArray&)> m_raise;
    QByteArray m_line;
};

} // namespace

SingleInstance::SingleInstance(QString windowClass, QObject* parent, QString lockName)
    : QObject(parent), m_windowClass(std::move(windowClass)), m_lockName(std::move(lockName))
{
}

SingleInstance::~SingleInstance()
{
    if (m_listenFd < 0)
        return;
    delete m_server;
    ::close(m_listenFd);
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

QString SingleInstance::runtimeFolder()
{
    // Another account's folder here would let it hold our lock (and end every
    // start without a word) or answer our raise: each candidate must be a
    // folder of ours nobody else can enter. The first that is decides, the
    // same for every program of the session, so the desk stays one program.
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && !QDir::isRelativePath(xdg) && isPrivateFolder(QFile::encodeName(xdg)))
        return xdg;
    const QString temp = QDir::tempPath() + QStringLiteral("/harunire-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(temp).constData(), 0700);
    if (isPrivateFolder(QFile::encodeName(temp)))
        return temp;
    // Last, a folder in the data root, once the trust rule clears it.
    const QString root = dataRoot();
    if (!QFileInfo(root).isDir() || !trustProblem(root, Expect::Folder).isEmpty())
        return {};
    const QString inRoot = root + QStringLiteral("/run");
    ::mkdir(QFile::encodeName(inRoot).constData(), 0700);
    return isPrivateFolder(QFile::encodeName(inRoot)) ? inRoot : QString();
}

QString SingleInstance::socketPath(const QString& folder, const QString& windowClass)
{
    return folder + QStringLiteral("/harunire-%1-%2").arg(::getuid()).arg(windowClass);
}

QString SingleInstance::serverName() const
{
    return socketPath(m_folder, m_windowClass);
}

bool SingleInstance::acquire()
{
    m_folder = runtimeFolder();
    if (lockFd >= 0 || m_folder.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(m_folder + u'/' + m_lockName + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd = fd;
        startServer();
        return true;
    }
    const bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    if (!heldElsewhere)
        return true;
    // Refused or missing: the other program holds the lock, or our holder is
    // gone and left its socket behind. Either way there is nothing to raise.
    raiseRunning(m_windowClass);
    return false;
}

bool SingleInstance::raiseRunning(const QString& windowClass)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return false;
    const auto address = socketAddress(socketPath(folder, windowClass));
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A holder that hangs must not hang this start: every step waits at most waitMs.
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    QByteArray request(raiseWord);
    if (const QByteArray token = ownToken(); !token.isEmpty())
        request += ' ' + token;
    request += '\n';
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->size) == 0
        && ::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        // Wait for the answer so the request is served before this start ends.
        char answer[sizeof raiseDone] = {};
        ssize_t got;
        while ((got = ::recv(fd, answer, sizeof answer - 1, 0)) < 0 && errno == EINTR) {
        }
        answered = got > 0 && QByteArray(answer) == raiseDone;
    }
    ::close(fd);
    return answered;
}

void SingleInstance::listen(QWidget* window)
{
    m_window = window;
    if (!m_serverTried)
        startServer();
    if (m_raisePending)
        raiseWindow({});
}

void SingleInstance::startServer()
{
    m_serverTried = true;
    if (m_folder.isEmpty())
        return;
    const QString name = serverName();
    const auto address = socketAddress(name);
    if (!address) {
        qWarning("single instance: the socket path %s is too long", qPrintable(name));
        return;
    }
    // Whatever socket of our class is there belongs to a copy that died: we
    // hold the lock, so no live copy can be serving it.
    ::unlink(address->addr.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address->addr), address->size) != 0
        || ::listen(fd, 8) != 0) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(name), std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listenFd = fd;
    m_socketPath = name;
    m_server = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_server, &QSocketNotifier::activated, this, &SingleInstance::serveConnection);
}

void SingleInstance::serveConnection()
{
    int fd;
    while ((fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
        new RaiseConnection(fd, this, [this](const QByteArray& token) { raiseWindow(token); });
}

void SingleInstance::raiseWindow(const QByteArray& token)
{
    if (!token.isEmpty())
        m_pendingToken = token;
    if (!m_window) {
        m_raisePending = true;
        return;
    }
    m_raisePending = false;
    // A Wayland compositor lets a window take the focus only with the token
    // of the start that asked for it; Qt's Wayland client reads it from here
    // when the window asks to be activated, and uses it up.
    if (!m_pendingToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", std::exchange(m_pendingToken, {}));
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    emit raised(QString::fromLatin1(qgetenv("XDG_ACTIVATION_TOKEN")));
}

} // namespace platform
