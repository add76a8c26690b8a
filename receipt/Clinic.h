#pragma once
#include <QString>
#include <QStringList>

namespace receipt {

// The clinic as its receipts name it.
struct Clinic {
    QString name;
    QString address;
    QString phone;
};

// The clinic file lives in the data root, beside the database folder `sa`:
// <root>/clinic.txt.
QString clinicFileFor(const QString& databaseFolder);

// The file's text: UTF-8, one "項目 = 内容" line per item (名称, 住所,
// 電話番号; a full-width ＝ also separates), every item exactly once, none
// empty or longer than its limit; lines starting with # are comments.
// Throws receipt::Error naming the file and line.
Clinic parseClinic(const QByteArray& bytes, const QString& source);
// Reads and parses the file; a missing file gets its own message.
Clinic readClinic(const QString& path);

// A value that harunire-initdb wrote for the clinic to replace. It is
// printed as it stands, so a receipt never hides that it is incomplete.
bool isPlaceholder(const QString& value);
// The items of `clinic` still holding their placeholder, by item name.
QStringList placeholderItems(const Clinic& clinic);

// The file harunire-initdb creates: every item a placeholder, with the
// format explained in comments.
QByteArray clinicTemplate();
// Writes the template at `path` unless a file is there; false when one was.
bool createClinicFile(const QString& path);
// Checks the clinic's own file, then puts it at `path` in one step: the old
// file stays whole until the new one is complete.
void installClinicFile(const QString& path, const QString& sourceFile);

} // namespace receipt
