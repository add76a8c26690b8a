#pragma once
// Makes a file or folder read-only until released, for root too. Root writes
// through the mode bits, so as root the immutable attribute is used; where it
// cannot be set (a container without the capability) the mode bits are, with
// the calling thread's capability to override them set aside meanwhile. Only
// when neither works is ok() false, and the test fails: it never skips.
#include <QFile>
#include <QProcess>
#include <QString>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

class ReadOnly {
public:
    explicit ReadOnly(QString path) : m_path(std::move(path))
    {
        if (::geteuid() == 0 && chattr(QStringLiteral("+i"))) {
            m_immutable = true;
            m_ok = true;
            return;
        }
        const QByteArray name = QFile::encodeName(m_path);
        struct stat st {};
        if (::stat(name.constData(), &st) != 0 || ::chmod(name.constData(), st.st_mode & 07555) != 0)
            return;
        m_mode = int(st.st_mode & 07777);
        m_withoutOverride = ::geteuid() == 0 && overrideModes(false);
        m_ok = ::geteuid() != 0 || m_withoutOverride;
    }
    ~ReadOnly() { release(); }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    bool ok() const { return m_ok; }

    // Writable again, as before.
    void release()
    {
        if (m_immutable)
            chattr(QStringLiteral("-i"));
        m_immutable = false;
        if (m_withoutOverride)
            overrideModes(true);
        m_withoutOverride = false;
        if (m_mode >= 0)
            ::chmod(QFile::encodeName(m_path).constData(), mode_t(m_mode));
        m_mode = -1;
    }

private:
    bool chattr(const QString& flag) const
    {
        QProcess p;
        p.start(QStringLiteral("chattr"), {flag, m_path});
        return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static bool overrideModes(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, caps) != 0)
            return false;
        const unsigned bit = 1u << CAP_DAC_OVERRIDE;
        caps[0].effective = on ? caps[0].effective | bit : caps[0].effective & ~bit;
        return ::syscall(SYS_capset, &header, caps) == 0;
    }

    QString m_path;
    bool m_immutable = false;
    int m_mode = -1;
    bool m_withoutOverride = false;
    bool m_ok = false;
};
