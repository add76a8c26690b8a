#pragma once
#include "WrappedVfs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A VFS over the default one that models a disk cache: every write reaches
// the file at once, so the running program reads what it wrote, but until
// the file is synced the VFS keeps what each write replaced. A file created,
// renamed or deleted is likewise not durable until its folder is synced:
// SQLite's own folder syncs and the renames and syncs of code outside
// SQLite are seen through the interposed calls at the end of this file.
//
// At the chosen write, sync, folder sync or rename the power fails: that call
// does not happen, and every one after it fails as on a machine that has
// gone dark. Once every connection is closed, takeOutage() holds what the
// disk had not made durable, and applying it puts each file and folder back
// as the disk would have them after the reboot: entries not synced undone,
// then each file's unsynced writes undone, newest first. In torn mode the
// write in flight also leaves garbage over whole sectors (the first one and
// the one where it was cut) with the sectors between them written; bytes of
// those sectors outside the write (before its offset included) are garbled
// too unless the disk promises power-safe overwrite, which SQLite assumes
// here by default and the VFS reports unless told otherwise. In reordered
// mode a seeded random subset of the unsynced writes reached the disk
// anyway, in no particular order.
class PowerLossVfs : public WrappedVfs {
public:
    enum class Loss { Clean, Torn, Reordered };

    static PowerLossVfs& install()
    {
        static PowerLossVfs vfs;
        return vfs;
    }
    // The one installed, for the interposed calls; null before install().
    static PowerLossVfs*& active()
    {
        static PowerLossVfs* vfs = nullptr;
        return vfs;
    }

    // Everything written so far is on the disk: the starting point of a case.
    void settle()
    {
        for (const Entry& e : m_entries)
            if (!e.stash.empty())
                ::unlink(e.stash.c_str());
        m_writes.clear();
        m_entries.clear();
        m_garbled = {};
    }
    // The power fails at the nth write, sync, folder sync or rename from now
    // on (1 = the next).
    void cutAt(int nth, Loss loss)
    {
        m_countdown = nth;
        m_loss = loss;
        m_dark = false;
    }
    bool cut() const { return m_dark; }
    // Whether the disk promises that a write cut short changes no byte
    // outside it (SQLite's default here); for files opened from now on.
    void promisePowerSafeOverwrite(bool on) { m_powerSafe = on; }

    struct Write {
        std::string path;
        sqlite3_int64 offset = 0;
        std::vector<char> before; // the bytes the write replaced, as far as the file reached
        sqlite3_int64 sizeBefore = 0;
        std::vector<char> after;        // what was written
        sqlite3_int64 truncatedTo = -1; // a truncation, not a write
    };
    struct Entry {
        enum class Kind { Created, Deleted, Renamed } kind;
        std::string folder; // canonical
        std::string path;
        std::string from;          // Renamed: the name it had
        std::string stash;         // Renamed over a file: that file, kept under this name meanwhile
        std::vector<char> content; // Deleted: what it held when deleted
        std::vector<Write> writes; // Deleted, or the file a rename replaced: its unsynced writes
    };
    struct Garbled {
        std::string path;
        sqlite3_int64 offset = 0;
        std::vector<char> bytes; // the write in flight
    };

    // What the disk had not made durable when the power went. Applying it
    // changes the files only, so a caller may put the files back as they
    // were and apply it again with another seed.
    class Outage {
    public:
        Outage(std::vector<Write> writes, std::vector<Entry> entries, Garbled garbled, Loss loss, bool powerSafe)
            : m_writes(std::move(writes)), m_entries(std::move(entries)), m_garbled(std::move(garbled)), m_loss(loss),
              m_powerSafe(powerSafe)
        {
        }

        void apply(unsigned seed) const
        {
            std::mt19937 random(seed);
            std::vector<Write> writes = m_writes;
            for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e)
                undo(*e, writes);
            std::vector<bool> survives(writes.size(), false);
            if (m_loss == Loss::Reordered)
                for (std::size_t i = 0; i < writes.size(); ++i)
                    survives[i] = random() % 2 == 0;
            // Back to what the last syncs left, newest first ...
            for (auto w = writes.rbegin(); w != writes.rend(); ++w)
                withFile(w->path, [&](int fd) {
                    if (!w->before.empty())
                        (void)!::pwrite(fd, w->before.data(), w->before.size(), w->offset);
                    (void)!::ftruncate(fd, w->sizeBefore);
                });
            // ... then what reached the disk all the same, in the order written.
            for (std::size_t i = 0; i < writes.size(); ++i)
                if (survives[i])
                    redo(writes[i]);
            if (m_loss == Loss::Torn && !m_garbled.bytes.empty())
                tear();
        }
        std::size_t unsyncedWrites() const { return m_writes.size(); }

    private:
        template <class Fn>
        static void withFile(const std::string& path, Fn fn)
        {
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                return;
            fn(fd);
            ::close(fd);
        }

        static void redo(const Write& w)
        {
            withFile(w.path, [&](int fd) {
                if (w.truncatedTo >= 0)
                    (void)!::ftruncate(fd, w.truncatedTo);
                else
                    (void)!::pwrite(fd, w.after.data(), w.after.size(), w.offset);
            });
        }

        static void forget(std::vector<Write>& writes, const std::string& path)
        {
            std::erase_if(writes, [&](const Write& w) { return w.path == path; });
        }

        // Puts back the folder entry as it was before `e`; `writes` follows the names.
        static void undo(const Entry& e, std::vector<Write>& writes)
        {
            switch (e.kind) {
            case Entry::Kind::Created:
                ::unlink(e.path.c_str());
                forget(writes, e.path);
                break;
            case Entry::Kind::Deleted: {
                const int fd = ::open(e.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    (void)!::pwrite(fd, e.content.data(), e.content.size(), 0);
                    ::close(fd);
                }
                forget(writes, e.path);
                writes.insert(writes.begin(), e.writes.begin(), e.writes.end());
                break;
            }
            case Entry::Kind::Renamed:
                forget(writes, e.from);
                (void)!::renameat(AT_FDCWD, e.path.c_str(), AT_FDCWD, e.from.c_str());
                for (Write& w : writes)
                    if (w.path == e.path)
                        w.path = e.from;
                if (!e.stash.empty()) {
                    (void)!::renameat(AT_FDCWD, e.stash.c_str(), AT_FDCWD, e.path.c_str());
                    writes.insert(writes.begin(), e.writes.begin(), e.writes.end());
                }
                break;
            }
        }

        // Whole sectors: the first of the write garbled, the ones up to the
        // middle written, the middle one garbled, the rest as they were;
        // under power-safe overwrite the garbage stays inside the write.
        void tear() const
        {
            const Garbled& g = m_garbled;
            withFile(g.path, [&](int fd) {
                const sqlite3_int64 first = g.offset / sectorSize * sectorSize;
                const sqlite3_int64 end = g.offset + sqlite3_int64(g.bytes.size());
                const sqlite3_int64 sectors = (end - first + sectorSize - 1) / sectorSize;
                const sqlite3_int64 middle = first + sectors / 2 * sectorSize;
                const sqlite3_int64 writtenTo = std::min(end, middle);
                if (writtenTo > g.offset)
                    (void)!::pwrite(fd, g.bytes.data(), size_t(writtenTo - g.offset), g.offset);
                struct stat st {};
                ::fstat(fd, &st);
                const sqlite3_int64 reach = m_powerSafe ? end : std::max<sqlite3_int64>(st.st_size, end);
                for (const sqlite3_int64 sector : {first, middle}) {
                    const sqlite3_int64 from = m_powerSafe ? std::max(sector, g.offset) : sector;
                    const sqlite3_int64 n = std::min<sqlite3_int64>(sector + sectorSize, reach) - from;
                    std::vector<char> garbage(size_t(std::max<sqlite3_int64>(n, 0)));
                    for (std::size_t i = 0; i < garbage.size(); ++i)
                        garbage[i] = char(0xa5 ^ (i * 37));
                    (void)!::pwrite(fd, garbage.data(), garbage.size(), from);
                }
            });
        }

        std::vector<Write> m_writes;
        std::vector<Entry> m_entries;
        Garbled m_garbled;
        Loss m_loss;
        bool m_powerSafe;
    };

    // Call with every connection closed: closing a descriptor of ours drops
    // the process's locks on the file. The disk as the power left it; the
    // VFS starts afresh.
    Outage takeOutage()
    {
        Outage outage(std::move(m_writes), std::move(m_entries), std::move(m_garbled), m_loss, m_powerSafe);
        m_writes.clear();
        m_entries.clear();
        m_garbled = {};
        m_countdown = 0;
        m_dark = false;
        return outage;
    }
    void powerBack(unsigned seed = 0) { takeOutage().apply(seed); }

    // Interposed calls (below). True when the call must fail: the power is off.
    bool darkAt() { return dark(); }
    // A sync of a descriptor outside SQLite: a folder's makes its entries
    // durable, a file's its writes.
    void syncedOutside(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;
        const std::string path = pathOf(fd);
        if (S_ISDIR(st.st_mode))
            folderSynced(path);
        else if (!m_inSync)
            forgetWrites(path);
    }
    bool inSync() const { return m_inSync; }
    void renamed(const std::string& from, const std::string& to, const std::string& stash)
    {
        Entry e{Entry::Kind::Renamed, folderOf(to), to, from, stash, {}, {}};
        e.writes = takeWrites(to);
        for (Write& w : m_writes)
            if (w.path == from)
                w.path = to;
        m_entries.push_back(std::move(e));
    }
    std::string stashFor(const std::string& path) { return path + ".power-loss-stash-" + std::to_string(++m_stashes); }

private:
    static constexpr int sectorSize = 512;

    PowerLossVfs() : WrappedVfs("harunire-power-loss")
    {
        m_vfs.xOpen = [](sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
            auto* self = static_cast<PowerLossVfs*>(vfs->pAppData);
            const bool existed = !name || ::access(name, F_OK) == 0;
            const int rc = WrappedVfs::open(vfs, name, file, flags, outFlags);
            if (rc == SQLITE_OK && !existed && (flags & SQLITE_OPEN_CREATE))
                self->m_entries.push_back({Entry::Kind::Created, folderOf(name), name, {}, {}, {}, {}});
            return rc;
        };
        m_vfs.xDelete = [](sqlite3_vfs* vfs, const char* name, int dirSync) {
            auto* self = static_cast<PowerLossVfs*>(vfs->pAppData);
            if (self->m_dark)
                return SQLITE_IOERR_DELETE;
            Entry e{Entry::Kind::Deleted, folderOf(name), name, {}, {}, contentOf(name), self->takeWrites(name)};
            self->m_entries.push_back(std::move(e));
            return self->m_base->xDelete(self->m_base, name, dirSync);
        };
        registerAsDefault();
        active() = this;
    }

    static std::string pathOf(int fd)
    {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }
    static std::string folderOf(const std::string& path)
    {
        const std::string folder = path.substr(0, path.find_last_of('/'));
        char* real = ::realpath(folder.c_str(), nullptr);
        const std::string canonical = real ? real : folder;
        std::free(real);
        return canonical;
    }
    static std::vector<char> contentOf(const std::string& path)
    {
        std::vector<char> bytes;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return bytes;
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            bytes.insert(bytes.end(), buf, buf + n);
        ::close(fd);
        return bytes;
    }

    std::vector<Write> takeWrites(const std::string& path)
    {
        std::vector<Write> taken;
        for (Write& w : m_writes)
            if (w.path == path)
                taken.push_back(std::move(w));
        forgetWrites(path);
        return taken;
    }
    void forgetWrites(const std::string& path)
    {
        std::erase_if(m_writes, [&](const Write& w) { return w.path == path; });
    }
    void folderSynced(const std::string& folder)
    {
        std::erase_if(m_entries, [&](const Entry& e) {
            if (e.folder != folder)
                return false;
            if (!e.stash.empty())
                ::unlink(e.stash.c_str());
            return true;
        });
    }

    // True when this call must not happen: the power is off, or goes off now.
    bool dark()
    {
        if (m_dark)
            return true;
        if (m_countdown > 0 && --m_countdown == 0)
            m_dark = true;
        return m_dark;
    }

    // Keeps what [offset, offset + n) holds now, before it is overwritten or cut off.
    void remember(File* file, const void* buf, sqlite3_int64 offset, sqlite3_int64 n, bool truncation)
    {
        if (!file->path)
            return;
        sqlite3_int64 size = 0;
        file->real()->pMethods->xFileSize(file->real(), &size);
        Write w{file->path, offset, {}, size, {}, truncation ? offset : -1};
        if (offset < size) {
            w.before.resize(size_t(std::min(n, size - offset)));
            file->real()->pMethods->xRead(file->real(), w.before.data(), int(w.before.size()), offset);
        }
        if (!truncation)
            w.after.assign(static_cast<const char*>(buf), static_cast<const char*>(buf) + n);
        m_writes.push_back(std::move(w));
    }

    static int write(sqlite3_file* p, const void* buf, int n, sqlite3_int64 offset)
    {
        File* file = f(p);
        auto* self = static_cast<PowerLossVfs*>(file->owner);
        const bool inFlight = !self->m_dark;
        if (self->dark()) {
            // Only the write the power cut short can leave anything behind.
            if (inFlight && self->m_loss == Loss::Torn && file->path && n > 1) {
                const char* bytes = static_cast<const char*>(buf);
                self->m_garbled = {file->path, offset, std::vector<char>(bytes, bytes + n)};
            }
            return SQLITE_IOERR_WRITE;
        }
        self->remember(file, buf, offset, n, false);
        return file->real()->pMethods->xWrite(file->real(), buf, n, offset);
    }

    static int truncate(sqlite3_file* p, sqlite3_int64 size)
    {
        File* file = f(p);
        auto& self = owner<PowerLossVfs>(p);
        if (self.dark())
            return SQLITE_IOERR_TRUNCATE;
        self.remember(file, nullptr, size, INT32_MAX, true);
        return file->real()->pMethods->xTruncate(file->real(), size);
    }

    static int sync(sqlite3_file* p, int flags)
    {
        File* file = f(p);
        auto& self = owner<PowerLossVfs>(p);
        if (self.dark())
            return SQLITE_IOERR_FSYNC;
        if (file->path)
            self.forgetWrites(file->path);
        // The unix VFS syncs the folder of a journal or log it created here,
        // through the interposed fsync below.
        self.m_inSync = true;
        const int rc = file->real()->pMethods->xSync(file->real(), flags);
        self.m_inSync = false;
        return rc;
    }

    void adjust(sqlite3_io_methods& m) override
    {
        m.xWrite = &PowerLossVfs::write;
        m.xTruncate = &PowerLossVfs::truncate;
        m.xSync = &PowerLossVfs::sync;
        m.xDeviceCharacteristics = [](sqlite3_file* p) {
            const int real = WrappedVfs::real(p).xDeviceCharacteristics(f(p)->real());
            return owner<PowerLossVfs>(p).m_powerSafe ? real : real & ~SQLITE_IOCAP_POWERSAFE_OVERWRITE;
        };
    }

    std::vector<Write> m_writes;  // not yet synced, oldest first
    std::vector<Entry> m_entries; // folder entries not yet synced, oldest first
    Garbled m_garbled;
    int m_countdown = 0;
    bool m_dark = false;
    bool m_inSync = false;
    bool m_powerSafe = true;
    int m_stashes = 0;
    Loss m_loss = Loss::Clean;
};

// The calls outside the VFS that decide what a power cut leaves: syncs of
// folders and of files written by name, and renames. Defined here once for
// the one test program that includes this header; they interpose on the C
// library's for everything the program runs, SQLite and the platform code
// included, and pass straight through until the VFS is installed.
namespace power_loss_detail {
template <class Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
inline int synced(int fd, int (*real)(int))
{
    PowerLossVfs* vfs = PowerLossVfs::active();
    if (!vfs)
        return real(fd);
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    // SQLite's file syncs are counted in its xSync; a folder sync is a call
    // of its own the power can cut.
    if ((folder || !vfs->inSync()) && vfs->darkAt()) {
        errno = EIO;
        return -1;
    }
    // The model decides what is durable: the disk itself need not flush,
    // which would only make the test slow.
    (void)real;
    vfs->syncedOutside(fd);
    return 0;
}
} // namespace power_loss_detail

extern "C" int fsync(int fd)
{
    static const auto real = power_loss_detail::next<int (*)(int)>("fsync");
    return power_loss_detail::synced(fd, real);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = power_loss_detail::next<int (*)(int)>("fdatasync");
    return power_loss_detail::synced(fd, real);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = power_loss_detail::next<int (*)(const char*, const char*)>("rename");
    PowerLossVfs* vfs = PowerLossVfs::active();
    if (!vfs)
        return real(from, to);
    if (vfs->darkAt()) {
        errno = EIO;
        return -1;
    }
    // The file a rename replaces is still on the disk until the folder is
    // synced: keep it under another name meanwhile.
    std::string stash;
    if (::access(to, F_OK) == 0) {
        stash = vfs->stashFor(to);
        if (::link(to, stash.c_str()) != 0)
            stash.clear();
    }
    const int rc = real(from, to);
    if (rc == 0)
        vfs->renamed(from, to, stash);
    else if (!stash.empty())
        ::unlink(stash.c_str());
    return rc;
}
