/*
 * Converts a field's stored value to and from text, currency, integers and dates, checking every
 * write. The value is a variant whose alternative follows the field type: int64 in currency units
 * for Currency, int64 for SmallInt, double for Float, QString for Text, QDate for Date, and
 * monostate when empty. Getters convert what is held and report anything they cannot convert
 * through conversionFailed, which throws ConversionError naming the field and the text. Setters
 * parse and check first, so a bad value throws before anything changes. Every write then goes
 * through assign, which needs the owning table active and in edit or insert state, and tells the
 * table afterwards.
 */
#include "tables/Field.h"
#include "tables/Error.h"
#include "tables/ShiftJis.h"
#include "tables/Table.h"
#include "tables/TextScan.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace tables {

namespace {
// Up to nine digits with an optional sign, white space around.
bool isInteger(QStringView text)
{
    // Counting digits before the range check keeps toInt from overflowing later: " -42 " passes,
    // while "1234567890" has ten digits and fails.
    TextScan scan(text);
    scan.skipSpace();
    scan.takeSign();
    const qsizetype digits = scan.digits().size();
    scan.skipSpace();
    return digits >= 1 && digits <= 9 && scan.atEnd();
}

// A decimal number with an optional sign and exponent ("-1.5", ".5", "2e3"),
// white space around.
bool isNumber(QStringView text)
{
    // "." fails because both the whole and the fraction parts are empty. "1e" and "1e1000" fail
    // because the exponent needs one to three digits.
    TextScan scan(text);
    scan.skipSpace();
    scan.takeSign();
    const qsizetype whole = scan.digits().size();
    const qsizetype fraction = scan.take(u'.') ? scan.digits().size() : 0;
    bool valid = whole > 0 || fraction > 0;
    if (scan.take(u'e') || scan.take(u'E')) {
        scan.takeSign();
        const qsizetype exponent = scan.digits().size();
        valid = valid && exponent >= 1 && exponent <= 3;
    }
    scan.skipSpace();
    return valid && scan.atEnd();
}

const QString kDateFormat = QStringLiteral("yyyy/MM/dd");

QDate parseDate(const QString& text)
{
    // Formats are tried in order on the trimmed text. "2026/1/5" fails the two-digit yyyy/MM/dd
    // and then matches yyyy/M/d. An empty QDate means no format matched.
    for (const char* fmt : {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(text.trimmed(), QString::fromLatin1(fmt));
        if (d.isValid())
            return d;
    }
    return {};
}

std::int64_t roundHalfEven(double v)
{
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v); // default rounding mode: to nearest, ties to even
    return static_cast<std::int64_t>(r);
}

bool fitsUnits(double units)
{
    // The bounds stay just inside the int64 range, so the cast in roundHalfEven cannot overflow.
    // NaN and infinity fail isfinite.
    return std::isfinite(units) && units > -9.2e18 && units < 9.2e18;
}

QString shown(const QString& text)
{
    // Keeps error messages short: a 41-character text shows as its first 40 characters followed by
    // an ellipsis.
    return text.size() > 40 ? text.left(40) + u'…' : text;
}
} // namespace

Field::Field(Table* table, FieldDef def) : m_table(table), m_name(def.qname()), m_type(def.type), m_size(def.size) {}

QString Field::asString() const
{
    return std::visit(
        [this](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return {};
            // The shortest text that reads back as the same double: with fewer
            // digits a box would show, and a later post store, another number.
            else if constexpr (std::is_same_v<V, double>)
                return QString::number(v, 'g', QLocale::FloatingPointShortest);
            else if constexpr (std::is_same_v<V, std::int64_t>)
                return m_type == FieldType::Currency ? Currency::fromUnits(v).toText() : QString::number(v);
            else if constexpr (std::is_same_v<V, QString>)
                return v;
            else
                return v.toString(kDateFormat);
        },
        m_value);
}

Currency Field::asCurrency() const
{
    switch (m_type) {
    // An empty field reads as a default Currency. A SmallInt holds whole yen, so it goes through
    // fromYen rather than fromUnits.
    case FieldType::Currency: return isNull() ? Currency() : Currency::fromUnits(std::get<std::int64_t>(m_value));
    case FieldType::SmallInt: return isNull() ? Currency() : Currency::fromYen(std::get<std::int64_t>(m_value));
    case FieldType::Float: {
        if (isNull())
            return {};
        // A Float holds yen, so it is scaled to units and then rounded half to even.
        const double units = std::get<double>(m_value) * Currency::scale;
        if (!fitsUnits(units))
            conversionFailed(asString(), QStringLiteral("金額の範囲を超えています"));
        return Currency::fromUnits(roundHalfEven(units));
    }
    case FieldType::Text:
        if (isNull())
            return {};
        try {
            return Currency::fromText(std::get<QString>(m_value));
        } catch (const ConversionError&) {
            conversionFailed(asString(), QStringLiteral("金額ではありません"));
        }
    // A Date leaves the switch and reaches the throw after it, as Text does only through its own
    // throw.
    case FieldType::Date: break;
    }
    conversionFailed(asString(), QStringLiteral("日付は金額として読めません"));
}

int Field::asInteger() const
{
    if (isNull())
        return 0;
    switch (m_type) {
    case FieldType::SmallInt: return int(std::get<std::int64_t>(m_value));
    case FieldType::Currency: {
        // Integer division truncates toward zero, so fractions of a yen are dropped: -1.5 yen
        // gives -1.
        const std::int64_t yen = std::get<std::int64_t>(m_value) / Currency::scale;
        if (yen < std::numeric_limits<int>::min() || yen > std::numeric_limits<int>::max())
            conversionFailed(asString(), QStringLiteral("整数の範囲を超えています"));
        return int(yen);
    }
    case FieldType::Float: {
        const double v = std::get<double>(m_value);
        // The negated comparison also rejects NaN, since any comparison with NaN is false.
        if (!(std::fabs(v) < 2147483647.0))
            conversionFailed(asString(), QStringLiteral("整数の範囲を超えています"));
        // lround rounds half away from zero, so 2.5 gives 3, unlike the half-to-even rounding in
        // asCurrency.
        return int(std::lround(v));
    }
    case FieldType::Text: {
        bool ok = false;
        // toInt reports failure both for text that is not an integer and for a value outside int.
        const int v = std::get<QString>(m_value).trimmed().toInt(&ok);
        if (!ok)
            conversionFailed(asString(), QStringLiteral("整数ではありません"));
        return v;
    }
    case FieldType::Date: break;
    }
    conversionFailed(asString(), QStringLiteral("日付は整数として読めません"));
}

QDate Field::asDate() const
{
    if (isNull())
        return {};
    if (m_type == FieldType::Date)
        return std::get<QDate>(m_value);
    if (m_type == FieldType::Text) {
        const QDate d = parseDate(std::get<QString>(m_value));
        if (d.isValid())
            return d;
    }
    conversionFailed(asString(), QStringLiteral("日付ではありません"));
}

void Field::setAsString(const QString& text)
{
    // The empty text empties a field of any type, before any parsing.
    if (text.isEmpty())
        return assign(std::monostate{});
    switch (m_type) {
    case FieldType::Currency: try { return assign(Currency::fromText(text).units());
        } catch (const ConversionError&) {
            conversionFailed(text, QStringLiteral("金額として正しくありません。半角数字で入力してください"));
        }
    case FieldType::SmallInt: {
        if (!isInteger(text))
            conversionFailed(text, QStringLiteral("整数ではありません"));
        const int v = text.trimmed().toInt();
        if (v < -32768 || v > 32767)
            conversionFailed(text, QStringLiteral("-32768 から 32767 までの整数にしてください"));
        return assign(std::int64_t(v));
    }
    case FieldType::Float: {
        bool ok = false;
        const double v = isNumber(text) ? QLocale::c().toDouble(text.trimmed(), &ok) : 0.0;
        if (!ok || !std::isfinite(v))
            conversionFailed(text, QStringLiteral("数値ではありません"));
        return assign(v);
    }
    case FieldType::Text: {
        // A negative count means the text holds a character Shift_JIS cannot encode. m_size counts
        // bytes, so a size of 20 allows 20 half-width or 10 full-width characters.
        const int bytes = sjis::byteCount(text);
        if (bytes < 0)
            conversionFailed(text, QStringLiteral("保存できない文字が含まれています"));
        if (bytes > m_size)
            conversionFailed(text,
                             QStringLiteral("長すぎます（半角%1文字・全角%2文字まで）").arg(m_size).arg(m_size / 2));
        return assign(text);
    }
    case FieldType::Date: {
        const QDate d = parseDate(text);
        if (!d.isValid())
            conversionFailed(text, QStringLiteral("日付ではありません（例: 2026/12/11）"));
        return assign(d);
    }
    }
}

void Field::setAsCurrency(Currency value)
{
    switch (m_type) {
    case FieldType::Currency: return assign(value.units());
    // Units are divided back into yen for a Float.
    case FieldType::Float: return assign(double(value.units()) / Currency::scale);
    case FieldType::SmallInt:
    // Going through the text applies the same checks as typed input: an amount with a fraction
    // fails isInteger for a SmallInt, and a Text field still checks byte length.
    case FieldType::Text: return setAsString(value.toText());
    case FieldType::Date: break;
    }
    conversionFailed(value.toText(), QStringLiteral("日付の項目に金額は入りません"));
}

void Field::setAsInteger(int value)
{
    switch (m_type) {
    // Whole yen are scaled to units.
    case FieldType::Currency: return assign(Currency::fromYen(value).units());
    case FieldType::Float: return assign(double(value));
    case FieldType::SmallInt:
    // Going through the text keeps the SmallInt range check, so 40000 is refused.
    case FieldType::Text: return setAsString(QString::number(value));
    case FieldType::Date: break;
    }
    conversionFailed(QString::number(value), QStringLiteral("日付の項目に整数は入りません"));
}

void Field::setAsDate(const QDate& date)
{
    // An invalid date empties the field instead of throwing.
    if (!date.isValid())
        return assign(std::monostate{});
    if (m_type == FieldType::Date)
        return assign(date);
    if (m_type == FieldType::Text)
        return setAsString(date.toString(kDateFormat));
    conversionFailed(date.toString(kDateFormat), QStringLiteral("日付を入れる項目ではありません"));
}

void Field::setValue(const Value& value)
{
    // Only the variant's alternative is checked against the field type, with monostate fitting
    // every type; no parsing follows.
    const bool fits = std::visit(
        [this](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            switch (m_type) {
            case FieldType::Currency:
            case FieldType::SmallInt: return std::is_same_v<V, std::int64_t> || std::is_same_v<V, std::monostate>;
            case FieldType::Float: return std::is_same_v<V, double> || std::is_same_v<V, std::monostate>;
            case FieldType::Text: return std::is_same_v<V, QString> || std::is_same_v<V, std::monostate>;
            case FieldType::Date: return std::is_same_v<V, QDate> || std::is_same_v<V, std::monostate>;
            }
            return false;
        },
        value);
    if (!fits)
        throw ConversionError(QStringLiteral("項目「%1」に型の違う値は入れられません。").arg(m_name));
    assign(value);
}

void Field::assign(Value v)
{
    // requireActive runs first, so an inactive table reports that before the edit-state check.
    m_table->requireActive(Table::Operation::FieldWrite);
    if (m_table->state() != Table::State::Edit && m_table->state() != Table::State::Insert)
        throw DatabaseError(
            QStringLiteral("表「%1」が編集状態でないため、項目「%2」に書き込めません。").arg(m_table->name(), m_name));
    // The value is stored before fieldWritten, so the table sees the new value when told.
    m_value = std::move(v);
    m_table->fieldWritten(*this);
}

void Field::conversionFailed(const QString& text, const QString& why) const
{
    throw ConversionError(QStringLiteral("「%1」は項目「%2」に入れられません: %3。").arg(shown(text), m_name, why));
}

} // namespace tables
