#pragma once
#include "platform/Programs.h"
#include "tables/Currency.h"
#include "tools/ParadoxImport.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

namespace tools {

// A price list: field name -> amount.
using PriceList = std::map<QString, tables::Currency>;

// Reads the commented "field = amount" format of data/prices.txt. Throws
// tables::ConversionError naming the line for an unknown, repeated or missing
// field name or a malformed amount.
PriceList parsePrices(const QString& text, const QString& source);
PriceList samplePrices(); // the list shipped with the installation

// Creates <folder>/tables.sqlite3 with the three tables: fee and extra-fee
// tables empty, the price-list table holding one record of `prices`. The file
// appears complete or not at all, in write-ahead-log mode, readable by its
// owner only. Returns false, changing nothing, when the
// database already exists.
bool createDatabase(const QString& folder, const PriceList& prices = samplePrices());

// Writes `prices` into the price-list record of the database in `folder`,
// creating the database first when there is none.
void loadPrices(const QString& folder, const PriceList& prices);

// The three working records, as stored or as they are to be stored.
struct WorkingRecords {
    FieldValues fee, extraFee, priceList;
    // Each table's record, in the order of tables::schema::allTables().
    static constexpr std::array<FieldValues WorkingRecords::*, 3> ofTable{
        &WorkingRecords::fee, &WorkingRecords::extraFee, &WorkingRecords::priceList};
};

// A price list as its stored record; fields it lacks are empty.
FieldValues priceRecord(const PriceList& prices);

// The working records of the database in `folder` (an empty table gives an
// empty record); nothing when there is no database yet.
std::optional<WorkingRecords> storedRecords(const QString& folder);

// Makes the three working records exactly `records`, every field the schema
// names, in one transaction: all are stored or, on any failure, none. A
// missing database is created with them, complete or not at all.
void storeRecords(const QString& folder, const WorkingRecords& records);

// The help programs the windows start from the data root.
inline constexpr const char* helpPrograms[] = {platform::multisiteProgram.helpProgram,
                                               platform::sprainentryProgram.helpProgram};

// Where the help program `name` of this build or installation is, seen from
// the folder of harunire-initdb: <folder>/../help/<name> in the build folder,
// else <folder>/../libexec/harunire/<name>. Empty when neither exists.
QString helpProgram(const QString& programFolder, const QString& name);

// Puts a link <root>/<name> to each help program that is found, where nothing
// is at that path yet. Whatever is there already (a clinic's own program, a
// copy, a link elsewhere) stays as it is; only a link of ours that points to
// a help program no longer there is renewed. Returns the links it made.
QStringList linkHelpPrograms(const QString& root, const QString& programFolder);

// The price-list record of the database in `folder` in the format parsePrices
// reads: loading it back gives the identical record. A price that is empty
// is written as a comment, since the format has no empty amount.
QString exportPrices(const QString& folder);

// Creates each missing folder of `path` readable by its owner only (0700),
// whatever the umask: the records hold patients' names and injuries. Folders
// that exist are left as they are. Throws DatabaseError when one cannot be made.
void makePrivateFolders(const QString& path);

// For the data root, the database folder `folder` inside it, the database and
// its side files: one warning line (in the operator's language, with the
// command that fixes it) for each that other accounts can read or enter.
QStringList exposureWarnings(const QString& root, const QString& folder);

} // namespace tools
