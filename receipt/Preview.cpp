#include "receipt/Preview.h"
#include "receipt/Document.h"

#include "platform/ErrorBox.h"
#include "tables/Table.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShortcut>
#include <QToolBar>
#include <memory>
#include <vector>

namespace receipt {

namespace {

// The window's own table while it is open, so the receipt shows what the
// window shows; else the record as stored.
tables::Table& recordTable(tables::Table& table, std::vector<std::unique_ptr<tables::Table>>& stored)
{
    if (table.isActive())
        return table;
    stored.push_back(std::make_unique<tables::Table>(table.database(), table.name()));
    stored.back()->open();
    return *stored.back();
}

// The day only: a file name is seen by anyone who can list the folder, so it
// carries nothing that identifies the patient.
QString suggestedPdfName(const VisitFigures& visit)
{
    return QDir::home().filePath(QStringLiteral("領収証_%1.pdf").arg(visit.date.toString(QStringLiteral("yyyyMMdd"))));
}

void showPreview(QWidget* window, const Document& document)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    printer.setDocName(QStringLiteral("領収証・明細書"));

    QPrintPreviewDialog dialog(&printer, window);
    dialog.setWindowTitle(QStringLiteral("領収証・明細書の印刷プレビュー"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { platform::guarded(&dialog, [&] { render(document, *target); }); });
    // The dialog prints through the system's printers; saving a PDF gets its
    // own button, so the desk need not know the print dialog's file printer.
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(QStringLiteral("PDF に保存…"));
        save->setObjectName(QStringLiteral("savePdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&] {
            const QString path = QFileDialog::getSaveFileName(
                &dialog, QStringLiteral("PDF に保存"), suggestedPdfName(document.visit), QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty())
                platform::guarded(&dialog, [&] { writePdf(document, path); });
        });
    }
    dialog.exec();
}

} // namespace

void addPrintShortcut(QWidget* window, tables::Table& fee, tables::Table& extraFee)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), window);
    shortcut->setObjectName(QStringLiteral("printShortcut"));
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [window, &fee, &extraFee] { previewVisit(window, fee, extraFee); });
}

void previewVisit(QWidget* window, tables::Table& feeTable, tables::Table& extraFeeTable)
{
    // Text still being typed into a box belongs to the visit on screen: the
    // box hands it to its field as when the operator moves on. Nothing is posted.
    const QPointer<QWidget> typing = window->focusWidget();
    if (typing)
        typing->clearFocus();
    platform::guarded(window, [&] {
        std::vector<std::unique_ptr<tables::Table>> stored;
        tables::Table& fee = recordTable(feeTable, stored);
        tables::Table& extra = recordTable(extraFeeTable, stored);
        const Document document{readClinic(clinicFileFor(fee.folder())), readFigures(recordTables(fee, extra))};
        showPreview(window, document);
    });
    if (typing)
        typing->setFocus();
}

} // namespace receipt
