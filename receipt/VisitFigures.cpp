/*
 * Reads one calculated visit out of the two record tables and checks that its figures belong to a
 * single calculation before any receipt is drawn. Callers pass the tables through a name-to-table
 * function, so the fee catalog's table names decide which record each amount comes from.
 * readFigures collects the stored totals, rebuilds the insured total from the catalog, and
 * recomputes the co-payment and counter amount. Any mismatch throws receipt::Error, and most of
 * these messages end by telling the operator to recalculate. yen formats every amount that the
 * receipt prints.
 */
#include "receipt/VisitFigures.h"
#include "receipt/Error.h"

#include "fees/Calculation.h"
#include "fees/Catalog.h"
#include "fees/Rate.h"
#include "tables/Schema.h"
#include "tables/Table.h"

#include <algorithm>

namespace receipt {

namespace {

// refuse appends this to each of its messages; the uncalculated-record error below carries its own
// wording instead.
const char* const recalculate = "もう一度「計算」を押してから印刷してください。";

[[noreturn]] void refuse(const QString& why)
{
    throw Error(why + QString::fromUtf8(recalculate));
}

} // namespace

// The returned function holds references to both tables, so they must outlive every call to it.
RecordTables recordTables(tables::Table& fee, tables::Table& extraFee)
{
    return [&fee, &extraFee](const char* name) -> tables::Table& {
        const QString wanted = QString::fromUtf8(name);
        // Names are compared as text, so any catalog entry naming a third table fails here rather
        // than reading the wrong record.
        if (wanted == QString::fromUtf8(tables::schema::feeTableName))
            return fee;
        if (wanted == QString::fromUtf8(tables::schema::extraFeeTableName))
            return extraFee;
        throw Error(QStringLiteral("明細の項目が記録の表ではない表「%1」を指しています。").arg(wanted));
    };
}

VisitFigures readFigures(const RecordTables& tables)
{
    tables::Table& fee = tables(tables::schema::feeTableName);
    const auto field = [&fee](const char* name) -> tables::Field& { return fee.fieldByName(name); };

    // Both fields are checked before anything else is read: a record without them has never been
    // calculated.
    if (field("年月日").isNull() || field("保険料金合計").isNull())
        throw Error(QStringLiteral("この来院記録はまだ計算されていません（日付と保険料金合計がありません）。"
                                   "「計算」を押してから印刷してください。"));

    VisitFigures visit;
    visit.date = field("年月日").asDate();
    visit.patientId = field("個人id").asString();
    visit.kanaName = field("カナ氏名").asString();
    visit.name = field("氏名").asString();
    visit.total = field("保険料金合計").asCurrency();
    visit.rate = field("負担率").asString();
    visit.copayment = field("一部負担金").asCurrency();
    visit.outside = field("保険外料金").asCurrency();
    visit.counter = field("窓口料金").asCurrency();

    // Every catalog fee is summed, zeros included, but only the non-zero ones become statement
    // lines. For example, 1,000 + 0 + 500 gives a sum of 1,500 and two lines.
    tables::Currency sum;
    for (const fees::InsuredFee& f : fees::insuredFees()) {
        const tables::Currency amount = tables(f.table).fieldByName(f.field).asCurrency();
        sum += amount;
        if (amount != tables::Currency())
            visit.fees.push_back({QString::fromUtf8(f.name), amount});
    }

    // With fees of 1,000 and 500 but a stored total of 1,600, a fee was edited after the
    // calculation, so the receipt is refused.
    if (sum != visit.total)
        refuse(QStringLiteral("計算の後で料金が変わっています（明細の合計 %1、保険料金合計 %2）。")
                   .arg(yen(sum), yen(visit.total)));
    // Both windows draw the same five rates (only their weights differ), so
    // either window's list checks the co-payment its calculation wrote.
    const std::span<const fees::Rate> rates = fees::rates(fees::Window::Multisite);
    // The rate is matched by its exact stored text; an unknown text is refused rather than
    // guessed.
    const auto rate = std::find_if(rates.begin(), rates.end(),
                                   [&](const fees::Rate& r) { return visit.rate == QString::fromUtf8(r.text); });
    if (rate == rates.end())
        refuse(QStringLiteral("負担率「%1」は ０割・１割・２割・３割・100% のどれでもありません。").arg(visit.rate));
    // The co-payment is recomputed from the stored total by the matched rate, so a record whose
    // rate was drawn but whose co-payment was not written fails here.
    if (const tables::Currency due = rate->copayment(visit.total); due != visit.copayment)
        refuse(QStringLiteral("負担率 %1 の一部負担金は %2 のはずですが、記録では %3 です。")
                   .arg(visit.rate, yen(due), yen(visit.copayment)));
    // The counter amount must equal the co-payment plus the outside fee: 300 + 200 must be stored
    // as 500.
    if (const tables::Currency due = visit.copayment + visit.outside; due != visit.counter)
        refuse(QStringLiteral("窓口料金 %1 が一部負担金と保険外料金の和 %2 と合いません。")
                   .arg(yen(visit.counter), yen(due)));
    return visit;
}

// Commas go in every three digits leftward from the decimal point or the end. For example,
// "1234.5" has its point at 4, gets a comma at 1 and becomes "1,234.5円"; "12340" becomes
// "12,340円".
QString yen(tables::Currency amount)
{
    QString text = amount.toText();
    // The sign is skipped so that "-300" does not turn into "-,300".
    const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
    qsizetype point = text.indexOf(u'.');
    if (point < 0)
        point = text.size();
    for (qsizetype at = point - 3; at > digitsStart; at -= 3)
        text.insert(at, u',');
    return text + QStringLiteral("円");
}

} // namespace receipt
