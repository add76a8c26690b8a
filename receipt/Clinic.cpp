/*
 * Reads, checks and writes clinic.txt, a key = value file giving the clinic's name, address and
 * phone. The items table drives all of it: parsing matches keys against it and stores values
 * through its member pointers, the template writes its placeholders, and placeholderItems reports
 * values that still begin with the placeholder mark. Every failure throws Error with a message for
 * the operator. Writing goes through writePrivateFile.
 */
#include "receipt/Clinic.h"
#include "receipt/Error.h"

#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace receipt {

namespace {

struct Item {
    const char* key;
    // The Clinic field that this key's value fills, set through clinic.*value.
    QString Clinic::*value;
    // Counted in QString units, so each Japanese character counts as one.
    int maxChars; // what the receipt's place for it holds at its smallest type
    const char* placeholder;
};
const Item items[] = {
    {"名称", &Clinic::name, 60, "【未設定】施術所の名称"},
    {"住所", &Clinic::address, 100, "【未設定】施術所の住所"},
    {"電話番号", &Clinic::phone, 30, "【未設定】電話番号"},
};
constexpr char16_t placeholderMark[] = u"【未設定】";
// Far more than three lines need; a larger file is not a clinic file.
constexpr qint64 maxFileBytes = 64 * 1024;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void write(const QString& path, const QByteArray& bytes)
{
    if (const QString why = platform::writePrivateFile(path, bytes); !why.isEmpty())
        throw Error(QStringLiteral("施術所の情報ファイル %1 を書けません: %2").arg(native(path), why));
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        throw Error(QStringLiteral("施術所の情報ファイル %1 がありません。メニューから画面を開き直すと"
                                   "（または harunire-initdb を実行すると）雛形ができます。"
                                   "名称・住所・電話番号を書き入れてください。")
                        .arg(native(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("施術所の情報ファイル %1 を読めません: %2").arg(native(path), file.errorString()));
    // Reading one byte past the cap lets a file of exactly 64 KiB pass and catches a larger one
    // without reading all of it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        throw Error(QStringLiteral("施術所の情報ファイル %1 が大きすぎます。").arg(native(path)));
    return bytes;
}

} // namespace

QString clinicFileFor(const QString& databaseFolder)
{
    // The file sits beside the database folder, in its parent: "/r/sa" gives "/r/clinic.txt".
    return QDir::cleanPath(databaseFolder + QStringLiteral("/../clinic.txt"));
}

Clinic parseClinic(const QByteArray& bytes, const QString& source)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Invalid UTF-8 is refused rather than replaced, so no mangled name reaches a receipt. A
    // leading BOM is dropped next.
    if (utf8.hasError())
        throw Error(QStringLiteral("%1 を読めません。UTF-8 で保存してください。").arg(source));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    Clinic clinic;
    bool seen[std::size(items)] = {};
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const auto fail = [&](const QString& why) {
            return Error(QStringLiteral("%1 の %2 行目: %3").arg(source).arg(n + 1).arg(why));
        };
        // trimmed() also removes the '\r' left by Windows line ends.
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        qsizetype eq = line.indexOf(u'=');
        const qsizetype wide = line.indexOf(u'＝');
        // Whichever comes first of '=' and the full-width '＝' splits the line: "名称＝A=B" gives the
        // key 名称 and the value "A=B".
        if (eq < 0 || (wide >= 0 && wide < eq))
            eq = wide;
        if (eq < 0)
            throw fail(QStringLiteral("「項目 = 内容」の形ではありません。"));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        const auto item = std::find_if(std::begin(items), std::end(items),
                                       [&](const Item& i) { return key == QString::fromUtf8(i.key); });
        if (item == std::end(items))
            throw fail(QStringLiteral("項目「%1」はありません。項目は 名称・住所・電話番号 です。").arg(key));
        // The flag's index is the item's position in the table.
        bool& once = seen[item - std::begin(items)];
        if (once)
            throw fail(QStringLiteral("「%1」が二度書かれています。").arg(key));
        once = true;
        if (value.isEmpty())
            throw fail(QStringLiteral("「%1」の内容がありません。").arg(key));
        if (value.size() > item->maxChars)
            throw fail(QStringLiteral("「%1」が長すぎます（%2 文字まで）。").arg(key).arg(item->maxChars));
        clinic.*(item->value) = value;
    }
    // All three keys are required; a file missing any of them throws even when every line is well
    // formed.
    for (std::size_t i = 0; i < std::size(items); ++i)
        if (!seen[i])
            throw Error(QStringLiteral("%1 に「%2」がありません。").arg(source, QString::fromUtf8(items[i].key)));
    return clinic;
}

Clinic readClinic(const QString& path)
{
    return parseClinic(readBytes(path), native(path));
}

bool isPlaceholder(const QString& value)
{
    return value.startsWith(QStringView(placeholderMark));
}

QStringList placeholderItems(const Clinic& clinic)
{
    QStringList found;
    for (const Item& item : items)
        if (isPlaceholder(clinic.*(item.value)))
            found << QString::fromUtf8(item.key);
    return found;
}

QByteArray clinicTemplate()
{
    QByteArray text = "# 領収証と明細書に印刷する施術所の情報です。UTF-8 で保存してください。\n"
                      "# 「項目 = 内容」を一行に一つ書きます。項目は 名称・住所・電話番号 の三つで、どれも要ります。\n"
                      "# 「【未設定】」で始まる内容は仮のもので、そのまま印刷されます。書き換えてください。\n";
    for (const Item& item : items)
        text += QByteArray(item.key) + " = " + item.placeholder + '\n';
    return text;
}

bool createClinicFile(const QString& path)
{
    // An existing file is never replaced, whatever it holds; false tells the caller nothing was
    // written.
    if (QFileInfo::exists(path))
        return false;
    write(path, clinicTemplate());
    return true;
}

void installClinicFile(const QString& path, const QString& sourceFile)
{
    const QByteArray bytes = readBytes(sourceFile);
    // The parsed result is thrown away: parsing only has to throw before an invalid source
    // replaces the current file.
    parseClinic(bytes, native(sourceFile));
    write(path, bytes);
}

} // namespace receipt
