#pragma once

class QWidget;
namespace tables {
class Table;
}

namespace receipt {

// Ctrl+P on `window` (either program's window) opens the print preview of
// the visit in its records, `fee` and `extraFee`, which outlive the window's shortcut.
void addPrintShortcut(QWidget* window, tables::Table& fee, tables::Table& extraFee);

// The preview of the visit as `window` holds it in those records, posted or
// not; a record the window has not opened is read as stored, and nothing is
// written. What stops the receipt goes to the standard error box.
void previewVisit(QWidget* window, tables::Table& fee, tables::Table& extraFee);

} // namespace receipt
