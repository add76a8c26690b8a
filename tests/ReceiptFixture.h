/*
 * Tests build this fixture, add calculatedVisit to its database, rewrite the clinic file if the
 * case needs it, then call receipt() and read the PDF back through pdfText() and pageCount(). Each
 * receipt() call starts a new child process whose environment is the system one plus HARUNIRE_ROOT
 * set to this fixture's data root, so the program reads both the database and clinic.txt from
 * there.
 */
#pragma once
// A data root holding one calculated visit and the clinic's file, and
// harunire-receipt run on it as a script would.
#include "TempDatabase.h"
#include "TestHelpers.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

// In calculatedVisit, the insurance total 69000000 is the sum of the five fee columns before it,
// 20700000 is three tenths of that, and 25705000 adds the 5005000 outside insurance.
class ReceiptFixture {
public:
    // The sprain/bruise worked example, calculated at ３割 on 2024-06-03,
    // with a fee outside insurance of 500.5 yen.
    static constexpr const char* calculatedVisit =
        "INSERT INTO \"料金\" (\"個人id\", \"カナ氏名\", \"氏名\", \"初検料\", \"施療料1\", \"冷罨法料1\", \"往療料\","
        " \"その他の保険加算料金\", \"保険料金合計\", \"負担率\", \"一部負担金\", \"保険外料金\", \"窓口料金\", "
        "\"料金\","
        " \"負傷部位数\", \"年\", \"月\", \"日\", \"年月日\") VALUES (1234, 'ヤマダ　タロウ', '山田　太郎', 10000000,"
        " 8000000, 1000000, 20000000, 30000000, 69000000, '３割', 20700000, 5005000, 25705000, 25705000, 1, 2024, 6,"
        " 3, '2024-06-03');"
        "INSERT INTO \"料金2\" (\"金属副子\", \"夜間暴風難路\") VALUES (10000000, 20000000);";

    static constexpr const char* clinic =
        "名称 = はるにれ接骨院\n住所 = 北海道札幌市中央区北一条西二丁目\n電話番号 = 011-000-0000\n";

    ReceiptFixture() { writeClinic(clinic); }

    QString clinicFile() const { return QDir(db.root()).filePath(QStringLiteral("clinic.txt")); }
    void writeClinic(const QByteArray& text) const
    {
        QFile f(clinicFile());
        // If the open fails, only this function returns, with the failure recorded; the
        // constructor carries on without a clinic file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    struct Outcome {
        int exitCode;
        QString err;
    };
    Outcome receipt(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARUNIRE_ROOT"), db.root());
        p.setProcessEnvironment(env);
        p.start(inBuild("/receipt/harunire-receipt"), args);
        // A run longer than a minute fails the test, but the exit code and the standard error read
        // so far are still returned.
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // A poppler tool's output for the PDF.
    static QString poppler(const QString& tool, QStringList args)
    {
        QProcess p;
        p.start(tool, args);
        // Failures are recorded, and whatever standard output was read is still returned.
        EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString pdfText(const QString& pdf)
    {
        return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    }

    static int pageCount(const QString& pdf)
    {
        const auto m =
            QRegularExpression(QStringLiteral("Pages: +([0-9]+)")).match(poppler(QStringLiteral("pdfinfo"), {pdf}));
        // Returns -1 when pdfinfo prints no Pages line, so a comparison with any real page count
        // fails.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    TempDatabase db;
};
