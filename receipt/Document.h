#pragma once
#include "receipt/Clinic.h"
#include "receipt/VisitFigures.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace receipt {

// What goes on paper: the receipt (領収証) on the first page, the itemized
// statement (明細書) on the next, A5 portrait.
struct Document {
    Clinic clinic;
    VisitFigures visit;
};

// What every page says beside its mark 見本: why it is no real receipt.
QString sampleReason();

// The page the document is laid out for; a device with a larger or smaller
// page gets it scaled to fit.
QPageLayout pageLayout();

// Paints the pages onto `device`, which must not have a painter yet.
void render(const Document& document, QPagedPaintDevice& device);

// Writes the document as a PDF file in one step: a failure leaves no file or
// the previous one. The file is the operator's, readable by its owner only,
// as it names a patient; whatever was at the path (a link too) is replaced.
void writePdf(const Document& document, const QString& path);

// The whole document for the data folder's current record and clinic file,
// reading the records as stored.
Document documentFor(const QString& databaseFolder);

} // namespace receipt
