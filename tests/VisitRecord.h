#pragma once
#include "TempDatabase.h"
#include "tables/Table.h"

#include <QStringList>
#include <vector>

// A visit written into several fields of a record at once, so that a torn
// record shows as a mix of two visits.
struct VisitRecord {
    const char* table;
    std::vector<const char*> amounts;
    const char* text = nullptr; // a text field too, where the table has one

    void write(tables::Table& t, int visit) const
    {
        t.edit();
        for (const char* name : amounts)
            t.fieldByName(name).setAsInteger(visit);
        if (text)
            t.fieldByName(text).setAsString(QStringLiteral("患者%1").arg(visit));
    }

    // What a record of `visit` reads as through stored().
    QString expected(int visit) const
    {
        QStringList parts(qsizetype(amounts.size()), QString::number(visit));
        if (text)
            parts << QStringLiteral("患者%1").arg(visit);
        return parts.join(u'/');
    }

    QString stored(const TempDatabase& db) const
    {
        QStringList parts;
        for (const char* name : amounts)
            parts << QStringLiteral("ifnull(\"%1\" / 10000, 'NULL')").arg(QString::fromUtf8(name));
        if (text)
            parts << QStringLiteral("ifnull(\"%1\", 'NULL')").arg(QString::fromUtf8(text));
        return db.value(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid LIMIT 1")
                            .arg(parts.join(QStringLiteral(" || '/' || ")), QString::fromUtf8(table)));
    }
};

inline const VisitRecord feeVisit{
    tables::schema::feeTableName, {"初検料", "保険料金合計", "一部負担金", "窓口料金", "料金"}, "氏名"};
inline const VisitRecord extraFeeVisit{tables::schema::extraFeeTableName, {"金属副子", "夜間暴風難路"}};
