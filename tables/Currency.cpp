/*
 * Converts amounts between their fixed-point count and decimal text, and adds or subtracts them
 * with range checks. Each result is first computed in the 128-bit WideYen type and then narrowed,
 * so a value outside 64 bits throws OverflowError instead of wrapping. Text is parsed by hand into
 * the same wide type, and bad or out-of-range text throws ConversionError instead.
 */
#include "tables/Currency.h"
#include "tables/Error.h"

#include <limits>

namespace tables {

namespace {
constexpr std::int64_t maxUnits = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minUnits = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void overflow()
{
    throw OverflowError(QStringLiteral("金額が大きすぎて計算できません。入力した金額を確かめてください。"));
}

// The check only works because callers widen before the arithmetic: fromYen of the largest int64
// times 10000 exceeds the range here and throws.
std::int64_t narrow(Currency::WideYen v)
{
    if (v > maxUnits || v < minUnits)
        overflow();
    return static_cast<std::int64_t>(v);
}
} // namespace

Currency Currency::fromYen(std::int64_t yen)
{
    return Currency(narrow(Currency::WideYen(yen) * scale));
}

Currency Currency::fromWideYen(WideYen yen)
{
    return fromYen(narrow(yen));
}

Currency Currency::fromText(QStringView text)
{
    auto bad = [&]() -> ConversionError {
        return ConversionError(QStringLiteral("「%1」は金額として正しくありません。半角数字で入力してください。")
                                   .arg(text.left(40).toString()));
    };
    // Only ASCII spaces are trimmed; a tab or a full-width blank stays and makes the i != n test
    // below reject the text.
    qsizetype i = 0, n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    Currency::WideYen whole = 0;
    int digits = 0;
    bool overflowed = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        whole = whole * 10 + (text[i].unicode() - u'0');
        // Clamping stops a long digit string from growing past the 128-bit range; the overflow is
        // reported only after the syntax is checked.
        if (whole > Currency::WideYen(maxUnits))
            overflowed = true, whole = Currency::WideYen(maxUnits) + 1; // keep bounded
    }
    // Up to four decimals kept exactly; the fifth decides the rounding and
    // the rest only break a tie.
    std::int64_t frac = 0;
    int fracDigits = 0, decider = -1;
    bool beyond = false;
    if (i < n && text[i] == u'.') {
        for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++fracDigits) {
            const int d = text[i].unicode() - u'0';
            if (fracDigits < 4)
                frac = frac * 10 + d;
            else if (fracDigits == 4)
                decider = d;
            else if (d != 0)
                beyond = true;
        }
    }
    // "", "-" and "." have no digits and are refused, while "1." and ".5" pass.
    if (i != n || digits + fracDigits == 0)
        throw bad();
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;

    Currency::WideYen units = whole * scale + frac;
    // Rounding is applied to the magnitude before the sign: "0.00025" gives 2 units (even, kept),
    // "0.00035" gives 4, and "0.000251" gives 3 because a later nonzero digit breaks the tie.
    if (decider > 5 || (decider == 5 && (beyond || (units & 1))))
        ++units; // half to even
    if (negative)
        units = -units;
    if (overflowed || units > maxUnits || units < minUnits)
        throw ConversionError(QStringLiteral("「%1」は扱える金額の範囲を超えています。").arg(text.left(40).toString()));
    return Currency(static_cast<std::int64_t>(units));
}

QString Currency::toText() const
{
    const bool negative = m_units < 0;
    // Work in unsigned so the most negative value has a magnitude too.
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    QString out = QString::number(mag / scale);
    std::uint64_t frac = mag % scale;
    if (frac != 0) {
        // 12.05 yen is 120500 units: frac 500 pads to "0500", the trailing zeros are chopped to
        // "05", and the text is "12.05".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        out += u'.' + f;
    }
    return negative ? u'-' + out : out;
}

Currency Currency::operator+(Currency other) const
{
    return Currency(narrow(Currency::WideYen(m_units) + other.m_units));
}
Currency Currency::operator-(Currency other) const
{
    return Currency(narrow(Currency::WideYen(m_units) - other.m_units));
}

} // namespace tables
