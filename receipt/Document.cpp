#include "receipt/Document.h"
#include "receipt/Error.h"

#include "platform/PrivateFile.h"

#include "tables/Schema.h"
#include "tables/Table.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <utility>

namespace receipt {

namespace {

// The content area of the designed page, in millimetres: A5 less 10 mm margins.
constexpr qreal pageWidth = 128;
constexpr qreal pageHeight = 190;
// Nothing is printed smaller: below this, text that is too long wraps further.
constexpr qreal smallestPoint = 5;

const QColor ink(0, 0, 0);
const QColor placeholderInk(200, 0, 0);
const QColor sampleInk(200, 0, 0);

struct Shown {
    QString text;
    QColor color = ink;
};

Shown clinicValue(const QString& prefix, const QString& value)
{
    return {prefix + value, isPlaceholder(value) ? placeholderInk : ink};
}

QString japaneseDate(const QDate& date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// One page after another on the device, drawn in millimetres of the designed
// page. Text never leaves its box: too wide or too tall, it is set smaller
// and wrapped until it fits.
class Sheet {
public:
    explicit Sheet(QPagedPaintDevice& device) : m_device(device)
    {
        if (!m_painter.begin(&device))
            throw Error(QStringLiteral("印刷先を開けません。プリンターまたは保存先を確かめてください。"));
        // The painter starts at the top left of the area inside the margins.
        const qreal perMm = device.logicalDpiX() / 25.4;
        m_scale = std::min(device.width() / (pageWidth * perMm), device.height() / (pageHeight * perMm));
        m_unit = perMm * m_scale;
        m_painter.setRenderHint(QPainter::Antialiasing);
    }

    void newPage() { m_device.newPage(); }

    void text(const QRectF& area, const Shown& shown, qreal points, int align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        const QRectF box = px(area);
        QFont font(QStringLiteral("IPAPMincho"));
        int flags = align | Qt::TextWordWrap;
        for (qreal size = points;; size = std::max(smallestPoint, size * 0.9)) {
            font.setPointSizeF(size * m_scale);
            m_painter.setFont(font);
            const QRectF need = m_painter.boundingRect(box, flags, shown.text);
            if (need.width() <= box.width() && need.height() <= box.height())
                break;
            if (size == smallestPoint) {
                // A word longer than the line: break it rather than let it run out.
                flags = align | Qt::TextWrapAnywhere;
                break;
            }
        }
        m_painter.setPen(shown.color);
        m_painter.drawText(box, flags, shown.text);
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width = 0.2)
    {
        m_painter.setPen(QPen(ink, width * m_unit));
        m_painter.drawLine(QPointF(x1, y1) * m_unit, QPointF(x2, y2) * m_unit);
    }

    void frame(const QRectF& area, qreal width, const QColor& color = ink)
    {
        m_painter.setPen(QPen(color, width * m_unit));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(px(area));
    }

private:
    QRectF px(const QRectF& mm) const
    {
        return {mm.x() * m_unit, mm.y() * m_unit, mm.width() * m_unit, mm.height() * m_unit};
    }

    QPagedPaintDevice& m_device;
    QPainter m_painter;
    qreal m_scale = 1;
    qreal m_unit = 1; // device pixels per designed millimetre
};

constexpr int right = Qt::AlignRight | Qt::AlignVCenter;

// The rate behind these figures was drawn at random: every page says so at
// its top left, beside the title, so no page can be handed to a patient as
// a real receipt.
void sampleMark(Sheet& s)
{
    s.frame({0, 0, 42, 12}, 0.4, sampleInk);
    s.text({1, 0.5, 40, 6.5}, {QStringLiteral("見本"), sampleInk}, 14, Qt::AlignCenter);
    s.text({1, 7, 40, 4.5}, {sampleReason(), sampleInk}, 6, Qt::AlignCenter);
}

// The figures both pages close with, in the order the desk reads them out.
std::vector<std::pair<QString, QString>> settlement(const VisitFigures& v)
{
    return {
        {QStringLiteral("保険料金合計"), yen(v.total)},   {QStringLiteral("負担率"), v.rate},
        {QStringLiteral("一部負担金"), yen(v.copayment)}, {QStringLiteral("保険外料金"), yen(v.outside)},
        {QStringLiteral("窓口料金"), yen(v.counter)},
    };
}

void header(Sheet& s, const QString& title, qreal titlePoints, const VisitFigures& v, qreal y)
{
    sampleMark(s);
    s.text({0, 0, pageWidth, y - 2}, {title}, titlePoints, Qt::AlignCenter);
    s.text({0, y, 64, 6}, {QStringLiteral("患者番号　") + v.patientId}, 10);
    s.text({64, y, 64, 6}, {QStringLiteral("施術日　") + japaneseDate(v.date)}, 10, right);
}

void receiptPage(Sheet& s, const Document& d)
{
    const VisitFigures& v = d.visit;
    header(s, QStringLiteral("領　収　証"), 22, v, 20);
    s.line(34, 15, 94, 15);
    s.line(34, 16, 94, 16);

    s.text({0, 29, 110, 5}, {v.kanaName}, 8);
    s.text({0, 34, 110, 11}, {v.name}, 16, Qt::AlignLeft | Qt::AlignBottom);
    s.text({110, 34, 18, 11}, {QStringLiteral("様")}, 14, Qt::AlignRight | Qt::AlignBottom);
    s.line(0, 46, pageWidth, 46, 0.3);

    s.frame({0, 54, pageWidth, 18}, 0.4);
    s.text({3, 54, 30, 18}, {QStringLiteral("領収金額")}, 12);
    s.text({33, 54, 92, 18}, {yen(v.counter)}, 22, right);
    s.text({0, 74, pageWidth, 6}, {QStringLiteral("上記の金額を領収いたしました。")}, 10);

    s.text({0, 86, 40, 6}, {QStringLiteral("内訳")}, 10);
    qreal y = 93;
    s.line(0, y, pageWidth, y, 0.3);
    for (const auto& [label, value] : settlement(v)) {
        s.text({2, y, 60, 7}, {label}, 11);
        s.text({62, y, 64, 7}, {value}, 11, right);
        y += 7;
        s.line(0, y, pageWidth, y);
    }

    s.text({40, 148, 88, 12}, clinicValue({}, d.clinic.name), 13);
    s.text({40, 161, 88, 14}, clinicValue({}, d.clinic.address), 9, Qt::AlignLeft | Qt::AlignTop);
    s.text({40, 176, 88, 6}, clinicValue(QStringLiteral("電話　"), d.clinic.phone), 9);
}

// Rows of the statement: 6.5 mm each while they fit, else shared out over the
// space, so even every insured fee at once stays on the one page (their text
// is set smaller to fit a shorter row).
constexpr qreal rowsTop = 37;
constexpr qreal rowsBottom = 142;
constexpr qreal tallRow = 6.5;

void statementPage(Sheet& s, const Document& d)
{
    const VisitFigures& v = d.visit;
    header(s, QStringLiteral("明　細　書"), 18, v, 13);
    s.text({0, 20, pageWidth, 7},
           {QStringLiteral("氏名　%1　様%2")
                .arg(v.name, v.kanaName.isEmpty() ? QString() : QStringLiteral("（%1）").arg(v.kanaName))},
           11);
    s.text({2, rowsTop - 6, 88, 6}, {QStringLiteral("項目")}, 9);
    s.text({90, rowsTop - 6, 36, 6}, {QStringLiteral("金額")}, 9, right);
    s.line(0, rowsTop - 6, pageWidth, rowsTop - 6, 0.3);
    s.line(0, rowsTop, pageWidth, rowsTop, 0.3);

    const std::vector<FeeLine>& lines = v.fees;
    const qreal row =
        std::min(tallRow, (rowsBottom - rowsTop) / static_cast<qreal>(std::max<std::size_t>(lines.size(), 1)));
    qreal y = rowsTop;
    if (lines.empty())
        s.text({2, y, 124, tallRow}, {QStringLiteral("保険の対象となる料金はありません。")}, 10);
    for (const FeeLine& line : lines) {
        s.text({2, y, 88, row}, {line.name}, 10);
        s.text({90, y, 36, row}, {yen(line.amount)}, 10, right);
        y += row;
        s.line(0, y, pageWidth, y, 0.1);
    }

    y = 144;
    s.line(0, y, pageWidth, y, 0.3);
    for (const auto& [label, value] : settlement(d.visit)) {
        s.text({50, y, 40, 5.4}, {label}, 10);
        s.text({90, y, 36, 5.4}, {value}, 10, right);
        y += 5.4;
    }

    s.text({0, 174, pageWidth, 5}, clinicValue({}, d.clinic.name), 9);
    s.text({0, 179, pageWidth, 6.5}, clinicValue({}, d.clinic.address), 7, Qt::AlignLeft | Qt::AlignTop);
    s.text({0, 185.5, pageWidth, 4.5}, clinicValue(QStringLiteral("電話　"), d.clinic.phone), 7);
}

} // namespace

QString sampleReason()
{
    return QStringLiteral("（練習用：負担率は無作為に決まります）");
}

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void render(const Document& document, QPagedPaintDevice& device)
{
    Sheet sheet(device);
    receiptPage(sheet, document);
    sheet.newPage();
    statementPage(sheet, document);
}

void writePdf(const Document& document, const QString& path)
{
    // Two A5 pages: made in memory, then written as a private file, so a
    // link at the path is replaced rather than followed and an earlier
    // file's mode is never kept.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(pageLayout());
        pdf.setTitle(QStringLiteral("領収証・明細書"));
        pdf.setCreator(QStringLiteral("harunire-receipt"));
        render(document, pdf);
    }
    if (const QString why = platform::writePrivateFile(path, buffer.data()); !why.isEmpty())
        throw Error(QStringLiteral("PDF ファイル %1 を書けません: %2").arg(QDir::toNativeSeparators(path), why));
}

Document documentFor(const QString& databaseFolder)
{
    Document document{readClinic(clinicFileFor(databaseFolder)), {}};
    tables::Table fee(databaseFolder, QString::fromUtf8(tables::schema::feeTableName));
    tables::Table extra(databaseFolder, QString::fromUtf8(tables::schema::extraFeeTableName));
    fee.open();
    extra.open();
    document.visit = readFigures(recordTables(fee, extra));
    return document;
}

} // namespace receipt
