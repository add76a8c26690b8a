#include "tools/ParadoxImport.h"
#include "tables/Currency.h"
#include "tables/Error.h"
#include "tables/ShiftJis.h"

#include <QDate>
#include <QDir>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace tools {

using tables::ConversionError;
using tables::FieldDef;
using tables::FieldType;

namespace {

// pxlib trusts the header it reads: a truncated file or a block chain that
// loops makes it read past its buffers or never return. Everything it will
// follow is checked here first, against the file's real size.
struct Header {
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    int numFields = 0;
    long long numRecords = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
};

class Bytes {
public:
    explicit Bytes(QByteArray data) : m_data(std::move(data)) {}
    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at + n <= m_data.size(); }
    unsigned u8(qsizetype at) const { return static_cast<unsigned char>(m_data[at]); }
    unsigned u16(qsizetype at) const { return u8(at) | u8(at + 1) << 8; }
    unsigned long u32(qsizetype at) const { return u16(at) | static_cast<unsigned long>(u16(at + 2)) << 16; }
    const char* at(qsizetype i) const { return m_data.constData() + i; }
    qsizetype size() const { return m_data.size(); }

private:
    QByteArray m_data;
};

// Each field type as the operator reads its name, and the sizes a record
// may give it: one fixed size, or a range for text, bytes and blobs.
struct PxType {
    int type;
    const char* label;
    int minSize, maxSize;
};
constexpr PxType pxTypes[] = {
    {pxfAlpha, "文字 A", 1, 255},     {pxfDate, "日付 D", 4, 4},
    {pxfShort, "短整数 S", 2, 2},     {pxfLong, "長整数 I", 4, 4},
    {pxfCurrency, "通貨 $", 8, 8},    {pxfNumber, "数値 N", 8, 8},
    {pxfLogical, "論理 L", 1, 1},     {pxfMemoBLOb, "メモ M", 11, 250},
    {pxfBLOb, "バイナリ B", 11, 250}, {pxfFmtMemoBLOb, "書式メモ F", 11, 250},
    {pxfOLE, "OLE O", 11, 250},       {pxfGraphic, "画像 G", 11, 250},
    {pxfTime, "時刻 T", 4, 4},        {pxfTimestamp, "日時 @", 8, 8},
    {pxfAutoInc, "自動連番 +", 4, 4}, {pxfBCD, "BCD #", 17, 17},
    {pxfBytes, "バイト Y", 1, 255},
};

const PxType* pxType(int type)
{
    for (const PxType& t : pxTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

bool sizeFits(int type, int size)
{
    const PxType* t = pxType(type);
    return t && size >= t->minSize && size <= t->maxSize;
}

QString typeLabel(int type)
{
    const PxType* t = pxType(type);
    return t ? QString::fromUtf8(t->label) : QStringLiteral("型 %1").arg(type);
}

QByteArray readAt(std::FILE* fp, long offset, qsizetype n)
{
    QByteArray out(n, '\0');
    if (std::fseek(fp, offset, SEEK_SET) != 0 || std::fread(out.data(), 1, size_t(n), fp) != size_t(n))
        return {};
    return out;
}

Header checkHeader(std::FILE* fp, const QString& file)
{
    const auto bad = [&](const QString& why) {
        return ConversionError(
            QStringLiteral("%1 は Paradox の表として読めません: %2。何も取り込んでいません。").arg(file, why));
    };
    if (std::fseek(fp, 0, SEEK_END) != 0)
        throw bad(QStringLiteral("ファイルを読めません"));
    const long fileSize = std::ftell(fp);
    if (fileSize < 0x58)
        throw bad(QStringLiteral("ヘッダーがありません（%1 バイト）").arg(fileSize));
    const Bytes h(readAt(fp, 0, std::min<long>(fileSize, 0x10000)));
    if (h.size() == 0)
        throw bad(QStringLiteral("ファイルを読めません"));

    Header hd;
    hd.recordSize = int(h.u16(0x00));
    hd.headerSize = int(h.u16(0x02));
    const unsigned fileType = h.u8(0x04);
    const unsigned maxTableSize = h.u8(0x05);
    hd.numRecords = (long long)h.u32(0x06);
    hd.fileBlocks = int(h.u16(0x0C));
    hd.firstBlock = int(h.u16(0x0E));
    hd.numFields = int(h.u16(0x21));
    const unsigned version = h.u8(0x39);

    if (version < 3 || version > 12)
        throw bad(QStringLiteral("バージョン番号 %1 は知らないものです").arg(version));
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        throw bad(QStringLiteral("データの表ではなく索引などのファイルです（種別 %1）").arg(fileType));
    if (!std::set<unsigned>{1, 2, 3, 4, 8, 16, 32}.count(maxTableSize))
        throw bad(QStringLiteral("ブロックの大きさ %1 が不正です").arg(maxTableSize));
    hd.blockSize = int(maxTableSize) * 0x400;
    // Versions from 4.0 on carry an extended header; their encryption word
    // moved into it, and the old place holds a fixed pattern.
    const bool extended = version >= 5;
    const qsizetype fieldInfo = extended ? 0x78 : 0x58;
    // Checked before the extended header's words are read: a short file ends inside it.
    if (hd.headerSize < fieldInfo || hd.headerSize > fileSize || !h.has(0, hd.headerSize))
        throw bad(QStringLiteral("ヘッダーの大きさ %1 が不正です").arg(hd.headerSize));
    // pxlib decrypts by the old word whenever it is not that pattern.
    const unsigned long oldWord = h.u32(0x25);
    if ((extended ? h.u32(0x5C) != 0 || (oldWord != 0 && oldWord != 0xFF00FF00) : oldWord != 0))
        throw ConversionError(
            QStringLiteral(
                "%1 は暗号化（パスワード付き）の表です。元のソフトでパスワードを外してから取り込んでください。"
                "何も取り込んでいません。")
                .arg(file));
    if (hd.numFields < 1 || hd.numFields > 255)
        throw bad(QStringLiteral("項目数 %1 が不正です").arg(hd.numFields));

    // Field descriptors, then the table-name pointer, one name pointer per
    // field, the table name and the field names, all inside the header.
    int recordSize = 0;
    for (int i = 0; i < hd.numFields; ++i) {
        const qsizetype at = fieldInfo + 2 * i;
        if (at + 2 > hd.headerSize)
            throw bad(QStringLiteral("項目の定義がヘッダーに収まっていません"));
        const int type = int(h.u8(at)), size = int(h.u8(at + 1));
        if (!sizeFits(type, size))
            throw bad(QStringLiteral("%1 番目の項目の型 %2・大きさ %3 が不正です").arg(i + 1).arg(type).arg(size));
        recordSize += size;
    }
    if (recordSize != hd.recordSize)
        throw bad(QStringLiteral("レコード長 %1 が項目の合計 %2 と合いません").arg(hd.recordSize).arg(recordSize));
    qsizetype names = fieldInfo + 2 * hd.numFields + 4 + 4 * hd.numFields + (version >= 12 ? 261 : 79);
    for (int i = 0; i < hd.numFields; ++i) {
        const char* start = names < hd.headerSize ? h.at(names) : nullptr;
        const void* end = start ? std::memchr(start, 0, size_t(hd.headerSize - names)) : nullptr;
        if (!end)
            throw bad(QStringLiteral("項目名がヘッダーに収まっていません"));
        names += static_cast<const char*>(end) - start + 1;
    }

    if ((long long)hd.headerSize + (long long)hd.fileBlocks * hd.blockSize > fileSize)
        throw bad(QStringLiteral("ファイルが途中で切れています（%1 バイト、%2 ブロックには %3 バイト必要）")
                      .arg(fileSize)
                      .arg(hd.fileBlocks)
                      .arg((long long)hd.headerSize + (long long)hd.fileBlocks * hd.blockSize));

    // Walk the block chain the way a reader does: in range, no block twice,
    // every block's record count within the block, the total as declared.
    const int perBlock = (hd.blockSize - 6) / hd.recordSize;
    long long counted = 0;
    std::set<int> seen;
    for (int b = hd.firstBlock; b != 0;) {
        if (b < 1 || b > hd.fileBlocks || !seen.insert(b).second)
            throw bad(QStringLiteral("ブロックのつながりが壊れています（ブロック %1）").arg(b));
        const Bytes block(readAt(fp, hd.headerSize + long(b - 1) * hd.blockSize, 6));
        if (block.size() != 6)
            throw bad(QStringLiteral("ブロック %1 を読めません").arg(b));
        const int addDataSize = int(static_cast<std::int16_t>(block.u16(4)));
        if (addDataSize < -hd.recordSize || (addDataSize + hd.recordSize) % hd.recordSize != 0
            || (addDataSize + hd.recordSize) / hd.recordSize > perBlock)
            throw bad(QStringLiteral("ブロック %1 の件数が不正です").arg(b));
        counted += (addDataSize + hd.recordSize) / hd.recordSize;
        b = int(block.u16(0));
    }
    if (counted != hd.numRecords)
        throw bad(QStringLiteral("ヘッダーの件数 %1 とブロックの件数 %2 が合いません").arg(hd.numRecords).arg(counted));
    return hd;
}

// A pxlib document whose memory is ours: pxlib frees part of a document
// when opening it fails and frees it again in PX_delete, so every block is
// tracked, a second free of one is ignored, and whatever is left is freed
// at the end whether the open succeeded or not.
class PxDoc {
public:
    PxDoc()
    {
        current = this;
        doc = PX_new3(onError, allocate, reallocate, release, this);
    }
    ~PxDoc()
    {
        current = this;
        if (doc && opened) {
            PX_close(doc);
            PX_delete(doc);
        }
        for (void* block : m_blocks)
            std::free(block);
        current = nullptr;
    }
    PxDoc(const PxDoc&) = delete;
    PxDoc& operator=(const PxDoc&) = delete;

    pxdoc_t* doc = nullptr;
    bool opened = false;
    QString firstError;

private:
    // pxlib's allocation callbacks carry no user data, and the first one
    // runs before the document exists.
    static inline thread_local PxDoc* current = nullptr;

    static void onError(pxdoc_t*, int, const char* message, void* data)
    {
        auto* self = static_cast<PxDoc*>(data);
        if (self->firstError.isEmpty())
            self->firstError = QString::fromLocal8Bit(message);
    }
    static void* allocate(pxdoc_t*, size_t size, const char*)
    {
        void* block = std::malloc(size ? size : 1);
        if (block)
            current->m_blocks.insert(block);
        return block;
    }
    static void* reallocate(pxdoc_t*, void* old, size_t size, const char*)
    {
        if (old && !current->m_blocks.count(old))
            return nullptr;
        void* block = std::realloc(old, size ? size : 1);
        if (block) {
            current->m_blocks.erase(old);
            current->m_blocks.insert(block);
        }
        return block;
    }
    static void release(pxdoc_t*, void* block)
    {
        if (current->m_blocks.erase(block))
            std::free(block);
    }

    std::set<void*> m_blocks;
};

std::optional<QString> decodeSjis(const QByteArray& bytes)
{
    QStringDecoder dec("windows-31j", QStringDecoder::Flag::Stateless);
    QString text = dec.decode(bytes);
    if (dec.hasError() || !dec.isValid() || text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}

// A Paradox amount is a binary double. It becomes ten-thousandths only when
// the double pins one amount down: finite, inside the currency's range, and
// fine-grained enough at its size that the nearest ten-thousandth is within
// half a ten-thousandth of it.
std::optional<std::int64_t> tenThousandths(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e14)
        return std::nullopt;
    const long double scaled = (long double)v * tables::Currency::scale;
    const long long units = std::llround(scaled);
    if (std::fabs(std::nextafter(v, HUGE_VAL) - v) > 0.00005 || std::fabs(double(scaled - units)) > 0.5)
        return std::nullopt;
    return units;
}

// A field as the record holds it: empty, a number (any numeric type), a
// date's day number, or Shift_JIS bytes.
struct Raw {
    enum Kind { Empty, Number, Day, Text } kind = Empty;
    double number = 0;
    long day = 0;
    QByteArray text;

    static Raw num(double v) { return {Number, v, 0, {}}; }
};

bool readsAs(FieldType contract, int type)
{
    switch (contract) {
    case FieldType::Text: return type == pxfAlpha;
    case FieldType::Date: return type == pxfDate;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::SmallInt: return type == pxfCurrency || type == pxfNumber || type == pxfShort || type == pxfLong;
    }
    return false;
}

Raw readRaw(PxDoc& px, char* data, int type, int size)
{
    // An empty field is all zero bytes (a stored zero has its sign bit
    // flipped). pxlib reads an empty long or date as -2^31, so it is caught
    // here first.
    Raw raw;
    if (std::all_of(data, data + size, [](char c) { return c == 0; }))
        return raw;
    int rc = -1;
    if (type == pxfAlpha) {
        char* value = nullptr;
        rc = PX_get_data_alpha(px.doc, data, size, &value);
        if (rc > 0 && value) {
            raw = {Raw::Text, 0, 0, QByteArray(value)};
        }
        if (value)
            px.doc->free(px.doc, value);
    } else if (type == pxfShort) {
        short v = 0;
        rc = PX_get_data_short(px.doc, data, size, &v);
        raw = Raw::num(v);
    } else if (type == pxfLong || type == pxfDate) {
        long v = 0;
        rc = PX_get_data_long(px.doc, data, size, &v);
        raw = type == pxfDate ? Raw{Raw::Day, 0, v, {}} : Raw::num(double(v));
    } else {
        double v = 0;
        rc = PX_get_data_double(px.doc, data, size, &v);
        raw = Raw::num(v);
    }
    if (rc == 0)
        return {};
    if (rc < 0)
        throw ConversionError(px.firstError.isEmpty() ? QStringLiteral("値を読めません") : px.firstError);
    return raw;
}

tables::Field::Value convert(const Raw& raw, const FieldDef& def)
{
    switch (raw.kind) {
    case Raw::Empty: return {};
    case Raw::Text: {
        const auto text = decodeSjis(raw.text);
        const int bytes = text ? tables::sjis::byteCount(*text) : -1;
        if (bytes < 0)
            throw ConversionError(QStringLiteral("Shift_JIS（コードページ 932）として読めない文字があります"));
        if (bytes > def.size)
            throw ConversionError(QStringLiteral("「%1」は %2 バイトで、%3 バイトの項目に入りません")
                                      .arg(*text)
                                      .arg(bytes)
                                      .arg(def.size));
        return *text;
    }
    case Raw::Day: {
        // Paradox counts days from 1 January of year 1 as day 1.
        const QDate date = QDate(1, 1, 1).addDays(raw.day - 1);
        if (raw.day < 1 || !date.isValid() || date.year() > 9999)
            throw ConversionError(QStringLiteral("日付の値 %1 は 1〜9999 年の範囲外です").arg(raw.day));
        return date;
    }
    case Raw::Number: break;
    }
    const double v = raw.number;
    switch (def.type) {
    case FieldType::Float:
        if (!std::isfinite(v))
            throw ConversionError(QStringLiteral("数値ではありません"));
        return v;
    case FieldType::Currency:
        if (const auto units = tenThousandths(v))
            return *units;
        throw ConversionError(QStringLiteral("金額 %1 は 1 万分の 1 円単位の金額として表せません").arg(v, 0, 'g', 17));
    case FieldType::SmallInt:
        if (!(v >= -32768 && v <= 32767) || v != std::trunc(v))
            throw ConversionError(QStringLiteral("値 %1 は -32768〜32767 の整数ではありません").arg(v, 0, 'g', 17));
        return std::int64_t(v);
    default: throw ConversionError(QStringLiteral("型が合いません"));
    }
}

} // namespace

ImportedTable readParadoxTable(std::FILE* fp, const QString& file, std::span<const FieldDef> defs)
{
    const Header hd = checkHeader(fp, file);
    std::rewind(fp);

    PxDoc px;
    px.opened = px.doc && PX_open_fp(px.doc, fp) == 0;
    if (!px.opened || !px.firstError.isEmpty())
        throw ConversionError(QStringLiteral("%1 を Paradox の表として開けません: %2。何も取り込んでいません。")
                                  .arg(file, px.firstError));
    if (PX_get_num_fields(px.doc) != hd.numFields || PX_get_recordsize(px.doc) != hd.recordSize)
        throw ConversionError(QStringLiteral("%1 のヘッダーを読めません。何も取り込んでいません。").arg(file));

    struct Column {
        QString name;
        int type, size, offset;
    };
    std::vector<Column> columns;
    int offset = 0;
    const pxfield_t* fields = PX_get_fields(px.doc);
    for (int i = 0; i < hd.numFields; ++i) {
        const auto name = decodeSjis(QByteArray(fields[i].px_fname ? fields[i].px_fname : ""));
        if (!name)
            throw ConversionError(
                QStringLiteral("%1 の %2 番目の項目名を Shift_JIS として読めません。何も取り込んでいません。")
                    .arg(file)
                    .arg(i + 1));
        columns.push_back({*name, fields[i].px_ftype, fields[i].px_flen, offset});
        offset += fields[i].px_flen;
    }

    std::vector<char> record(size_t(hd.recordSize));
    const bool empty = hd.numRecords == 0;
    if (!empty && !PX_get_record(px.doc, 0, record.data()))
        throw ConversionError(
            QStringLiteral("%1 の 1 件目を読めません: %2。何も取り込んでいません。").arg(file, px.firstError));

    ImportedTable out{file, {}, {}};
    std::set<const Column*> used;
    for (const FieldDef& def : defs) {
        const QString name = def.qname();
        const Column* col = nullptr;
        for (const auto& c : columns)
            if (!col && c.name.compare(name, Qt::CaseInsensitive) == 0)
                col = &c;
        const auto fieldError = [&](const QString& why) {
            return ConversionError(
                QStringLiteral("%1 の 1 件目、項目「%2」: %3。何も取り込んでいません。").arg(file, name, why));
        };
        if (!col)
            throw fieldError(QStringLiteral("この項目がありません"));
        used.insert(col);
        if (!readsAs(def.type, col->type))
            throw fieldError(
                QStringLiteral("型が %1 で、%2 として読めません").arg(typeLabel(col->type), def.declaredType()));
        if (empty) {
            out.record[name] = std::monostate{};
            continue;
        }
        try {
            out.record[name] = convert(readRaw(px, record.data() + col->offset, col->type, col->size), def);
        } catch (const ConversionError& e) {
            throw fieldError(e.message());
        }
    }
    for (const auto& c : columns)
        if (!used.count(&c))
            out.skipped << QStringLiteral("%1（%2）").arg(c.name, typeLabel(c.type));
    return out;
}

namespace {

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
    void operator()(DIR* d) const { closedir(d); }
};

// A copied Windows folder names its files in UTF-8 or, unpacked from an old
// archive, in the Shift_JIS bytes they had there.
QString decodeFileName(const QByteArray& raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(raw);
    if (!utf8.hasError())
        return asUtf8;
    return decodeSjis(raw).value_or(QString());
}

ImportedTable readOne(const QString& folder, const char* table, std::span<const FieldDef> defs)
{
    const QString wanted = QString::fromUtf8(table) + QStringLiteral(".db");
    std::unique_ptr<DIR, Closer> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        throw ConversionError(QStringLiteral("フォルダ %1 を開けません。").arg(QDir::toNativeSeparators(folder)));
    std::vector<QByteArray> found;
    while (const dirent* e = readdir(dir.get()))
        if (decodeFileName(e->d_name).compare(wanted, Qt::CaseInsensitive) == 0)
            found.emplace_back(e->d_name);
    const QString shown = QString::fromUtf8(table) + QStringLiteral(".DB");
    if (found.empty())
        throw ConversionError(QStringLiteral("%1 に %2 がありません。何も取り込んでいません。")
                                  .arg(QDir::toNativeSeparators(folder), shown));
    if (found.size() > 1)
        throw ConversionError(
            QStringLiteral("%1 に %2 が大文字・小文字違いで %3 個あります。どれを取り込むか決められません。"
                           "何も取り込んでいません。")
                .arg(QDir::toNativeSeparators(folder), shown)
                .arg(found.size()));
    const QByteArray path = QFile::encodeName(folder) + '/' + found.front();
    const QString name = decodeFileName(found.front());
    // Read-only: the earlier installation's files are never changed. Opened
    // without blocking, so a FIFO or a device under a table's name cannot
    // hang the import before it is refused.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw ConversionError(QStringLiteral("%1 を読めません: %2。何も取り込んでいません。")
                                  .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw ConversionError(
            QStringLiteral("%1 は普通のファイルではありません。表のファイルを置いてください。何も取り込んでいません。")
                .arg(name));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::unique_ptr<std::FILE, Closer> fp(::fdopen(fd, "rb"));
    if (!fp) {
        ::close(fd);
        throw ConversionError(QStringLiteral("%1 を読めません: %2。何も取り込んでいません。")
                                  .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return readParadoxTable(fp.get(), name, defs);
}

} // namespace

Installation readInstallation(const QString& folder)
{
    Installation out;
    const auto all = tables::schema::allTables();
    for (std::size_t i = 0; i < all.size(); ++i)
        out.*Installation::ofTable[i] = readOne(folder, all[i].name, all[i].fields);
    return out;
}

} // namespace tools
