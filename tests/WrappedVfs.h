#pragma once
#include <sqlite3.h>

#include <cstring>

// A VFS over the process's default one, registered as the new default so the
// code under test opens through it unaware. Every file call passes straight
// through, except those a subclass replaces in adjust(). No memory-mapped
// reads (version 2): every read takes the one path a subclass may watch.
class WrappedVfs {
protected:
    struct File {
        sqlite3_file base; // our methods
        WrappedVfs* owner;
        const char* path; // SQLite keeps the name alive while the file is open; null for temporary files
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    explicit WrappedVfs(const char* name)
    {
        m_base = sqlite3_vfs_find(nullptr);
        m_vfs = *m_base;
        m_vfs.zName = name;
        m_vfs.szOsFile = int(sizeof(File)) + m_base->szOsFile;
        m_vfs.pAppData = this;
        m_vfs.xOpen = &WrappedVfs::open;
    }
    virtual ~WrappedVfs() = default;
    void registerAsDefault() { sqlite3_vfs_register(&m_vfs, 1); }

    // Replace the calls to watch; the rest stay pass-through.
    virtual void adjust(sqlite3_io_methods& methods) = 0;

    static File* f(sqlite3_file* p) { return reinterpret_cast<File*>(p); }
    template <class Vfs>
    static Vfs& owner(sqlite3_file* p)
    {
        return *static_cast<Vfs*>(f(p)->owner);
    }
    static const sqlite3_io_methods& real(sqlite3_file* p) { return *f(p)->real()->pMethods; }

    sqlite3_vfs* m_base = nullptr;
    sqlite3_vfs m_vfs{};

    // The wrapped xOpen, for a subclass that watches opens too.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* self = static_cast<WrappedVfs*>(vfs->pAppData);
        File* ff = f(file);
        std::memset(ff, 0, sizeof(File));
        const int rc = self->m_base->xOpen(self->m_base, name, ff->real(), flags, outFlags);
        if (rc != SQLITE_OK)
            return rc;
        ff->owner = self;
        ff->path = name;
        auto& m = self->m_methods;
        m = *ff->real()->pMethods;
        m.iVersion = 2;
        m.xClose = [](sqlite3_file* p) { return real(p).xClose(f(p)->real()); };
        m.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) { return real(p).xRead(f(p)->real(), b, n, o); };
        m.xWrite = [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
            return real(p).xWrite(f(p)->real(), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* p, sqlite3_int64 s) { return real(p).xTruncate(f(p)->real(), s); };
        m.xSync = [](sqlite3_file* p, int fl) { return real(p).xSync(f(p)->real(), fl); };
        m.xFileSize = [](sqlite3_file* p, sqlite3_int64* s) { return real(p).xFileSize(f(p)->real(), s); };
        m.xLock = [](sqlite3_file* p, int l) { return real(p).xLock(f(p)->real(), l); };
        m.xUnlock = [](sqlite3_file* p, int l) { return real(p).xUnlock(f(p)->real(), l); };
        m.xCheckReservedLock = [](sqlite3_file* p, int* r) { return real(p).xCheckReservedLock(f(p)->real(), r); };
        m.xFileControl = [](sqlite3_file* p, int op, void* a) { return real(p).xFileControl(f(p)->real(), op, a); };
        m.xSectorSize = [](sqlite3_file* p) { return real(p).xSectorSize(f(p)->real()); };
        m.xDeviceCharacteristics = [](sqlite3_file* p) { return real(p).xDeviceCharacteristics(f(p)->real()); };
        // The log's shared-memory index is not written through xWrite.
        m.xShmMap = [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
            return real(p).xShmMap(f(p)->real(), pg, sz, ext, out);
        };
        m.xShmLock = [](sqlite3_file* p, int o, int n, int fl) { return real(p).xShmLock(f(p)->real(), o, n, fl); };
        m.xShmBarrier = [](sqlite3_file* p) { real(p).xShmBarrier(f(p)->real()); };
        m.xShmUnmap = [](sqlite3_file* p, int del) { return real(p).xShmUnmap(f(p)->real(), del); };
        self->adjust(m);
        ff->base.pMethods = &m;
        return SQLITE_OK;
    }

private:
    sqlite3_io_methods m_methods{};
};
