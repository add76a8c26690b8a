#pragma once
#include "WrappedVfs.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// A VFS over the default one that models a disk cache: every write reaches
// the file at once, so the running program reads what it wrote, but until
// the file is synced the VFS keeps what each write replaced. At the chosen
// write or sync the power fails: that write does not happen, and every one
// after it fails as on a machine that has gone dark. Once every connection
// is closed, powerBack() puts each file back as the disk would have it after
// the reboot: unsynced writes undone, newest first. In torn mode the write
// that was in flight leaves the first half of its last sector on the disk.
class PowerLossVfs : public WrappedVfs {
public:
    enum class Loss { Clean, Torn };

    static PowerLossVfs& install()
    {
        static PowerLossVfs vfs;
        return vfs;
    }

    // Everything written so far is on the disk: the starting point of a case.
    void settle()
    {
        m_pending.clear();
        m_survivor = {};
    }
    // The power fails at the nth write or sync from now on (1 = the next).
    void cutAt(int nth, Loss loss)
    {
        m_countdown = nth;
        m_loss = loss;
        m_dark = false;
    }
    bool cut() const { return m_dark; }

    // Call with every connection closed: closing a descriptor of ours drops
    // the process's locks on the file.
    void powerBack()
    {
        for (auto& [path, ops] : m_pending) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
                if (!op->before.empty())
                    (void)!::pwrite(fd, op->before.data(), op->before.size(), op->offset);
                (void)!::ftruncate(fd, op->sizeBefore);
            }
            ::close(fd);
        }
        if (!m_survivor.bytes.empty()) {
            const int fd = ::open(m_survivor.path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0) {
                (void)!::pwrite(fd, m_survivor.bytes.data(), m_survivor.bytes.size(), m_survivor.offset);
                ::close(fd);
            }
        }
        m_countdown = 0;
        m_dark = false;
        settle();
    }

private:
    struct Op {
        sqlite3_int64 offset;
        std::vector<char> before; // the bytes the write replaced, as far as the file reached
        sqlite3_int64 sizeBefore;
    };
    struct Survivor {
        std::string path;
        sqlite3_int64 offset = 0;
        std::vector<char> bytes;
    };
    static constexpr int kSector = 512;

    PowerLossVfs() : WrappedVfs("harunire-power-loss")
    {
        m_vfs.xDelete = [](sqlite3_vfs* vfs, const char* name, int dirSync) {
            auto* self = static_cast<PowerLossVfs*>(vfs->pAppData);
            if (self->m_dark)
                return SQLITE_IOERR_DELETE;
            self->m_pending.erase(name);
            return self->m_base->xDelete(self->m_base, name, dirSync);
        };
        registerAsDefault();
    }

    // True when this write or sync must not happen: the power is off, or
    // goes off now.
    bool dark()
    {
        if (m_dark)
            return true;
        if (m_countdown > 0 && --m_countdown == 0)
            m_dark = true;
        return m_dark;
    }

    // Keeps what [offset, offset + n) holds now, before it is overwritten or cut off.
    void remember(File* file, sqlite3_int64 offset, sqlite3_int64 n)
    {
        if (!file->path)
            return;
        sqlite3_int64 size = 0;
        file->real()->pMethods->xFileSize(file->real(), &size);
        Op op{offset, {}, size};
        if (offset < size) {
            op.before.resize(size_t(std::min(n, size - offset)));
            file->real()->pMethods->xRead(file->real(), op.before.data(), int(op.before.size()), offset);
        }
        m_pending[file->path].push_back(std::move(op));
    }

    static int write(sqlite3_file* p, const void* buf, int n, sqlite3_int64 offset)
    {
        File* file = f(p);
        auto* self = static_cast<PowerLossVfs*>(file->owner);
        const bool inFlight = !self->m_dark;
        if (self->dark()) {
            // Only the write the power cut short can leave anything behind.
            if (inFlight && self->m_loss == Loss::Torn && file->path && n > 1) {
                const int lastSector = ((n - 1) / kSector) * kSector;
                const int kept = lastSector + (n - lastSector) / 2;
                const char* bytes = static_cast<const char*>(buf);
                self->m_survivor = {file->path, offset, std::vector<char>(bytes, bytes + kept)};
            }
            return SQLITE_IOERR_WRITE;
        }
        self->remember(file, offset, n);
        return file->real()->pMethods->xWrite(file->real(), buf, n, offset);
    }

    static int truncate(sqlite3_file* p, sqlite3_int64 size)
    {
        File* file = f(p);
        auto& self = owner<PowerLossVfs>(p);
        if (self.dark())
            return SQLITE_IOERR_TRUNCATE;
        self.remember(file, size, INT32_MAX);
        return file->real()->pMethods->xTruncate(file->real(), size);
    }

    static int sync(sqlite3_file* p, int flags)
    {
        File* file = f(p);
        auto& self = owner<PowerLossVfs>(p);
        if (self.dark())
            return SQLITE_IOERR_FSYNC;
        if (file->path)
            self.m_pending.erase(file->path);
        return file->real()->pMethods->xSync(file->real(), flags);
    }

    void adjust(sqlite3_io_methods& m) override
    {
        m.xWrite = &PowerLossVfs::write;
        m.xTruncate = &PowerLossVfs::truncate;
        m.xSync = &PowerLossVfs::sync;
        // No power-safe-overwrite promise: a torn sector is what we test.
        m.xDeviceCharacteristics = [](sqlite3_file* p) {
            return real(p).xDeviceCharacteristics(f(p)->real()) & ~SQLITE_IOCAP_POWERSAFE_OVERWRITE;
        };
    }

    std::map<std::string, std::vector<Op>> m_pending;
    Survivor m_survivor;
    int m_countdown = 0;
    bool m_dark = false;
    Loss m_loss = Loss::Clean;
};
