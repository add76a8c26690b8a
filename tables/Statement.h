#pragma once
#include <sqlite3.h>

namespace tables {

// A statement finalized when it goes out of scope.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// Runs a statement that returns no rows and readies it for the next run.
inline int step(sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

} // namespace tables
