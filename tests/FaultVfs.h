#pragma once
#include "WrappedVfs.h"

#include <atomic>

// A VFS that fails the Nth write or sync from the moment it is armed, the way
// a full disk or a failing device would.
class FaultVfs : public WrappedVfs {
public:
    static FaultVfs& install()
    {
        static FaultVfs vfs;
        return vfs;
    }
    // Fail the nth write or sync from now on (1 = the next one); 0 disarms.
    // The failing write returns `code` (SQLITE_FULL for a full disk); with
    // `persist`, every write and sync after it fails too, as on a disk that
    // stays full or a device that has gone.
    void failAt(int nth, int code = SQLITE_IOERR_WRITE, bool persist = false)
    {
        m_failed = false;
        m_code = code;
        m_persist = persist;
        m_countdown = nth;
    }
    bool failed() const { return m_failed; }

private:
    FaultVfs() : WrappedVfs("harunire-fault") { registerAsDefault(); }

    bool shouldFail()
    {
        if (m_persist && m_failed)
            return true;
        if (m_countdown <= 0)
            return false;
        if (--m_countdown == 0) {
            m_failed = true;
            return true;
        }
        return false;
    }

    void adjust(sqlite3_io_methods& m) override
    {
        m.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
            if (owner<FaultVfs>(p).shouldFail())
                return owner<FaultVfs>(p).m_code.load();
            return real(p).xWrite(f(p)->real(), b, n, o);
        };
        m.xSync = [](sqlite3_file* p, int fl) {
            if (owner<FaultVfs>(p).shouldFail())
                return SQLITE_IOERR_FSYNC;
            return real(p).xSync(f(p)->real(), fl);
        };
    }

    std::atomic<int> m_countdown{0};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_code{SQLITE_IOERR_WRITE};
    std::atomic<bool> m_persist{false};
};
