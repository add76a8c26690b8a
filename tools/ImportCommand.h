#pragma once
#include <QString>
#include <QTextStream>

namespace tools {

struct ImportOptions {
    QString source; // the earlier installation's data folder
    QString folder; // our database folder
    bool replace = false;
    bool dryRun = false;
};

// harunire-initdb --import: reads the three Paradox tables, lists field by
// field what would be stored and what differs from the current records, and
// stores all three records in one transaction unless this is a dry run or
// would replace records without `replace`. Returns the exit status; every
// refusal is reported on `err` and leaves the database as it was.
int runImport(const ImportOptions& options, QTextStream& out, QTextStream& err);

} // namespace tools
