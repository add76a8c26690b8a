#pragma once

class QWidget;

namespace receipt {

// Ctrl+P on `window` (either program's window) opens the print preview of
// its current visit. The window's record tables are found among its
// children by name, so this is the one line a window needs.
void addPrintShortcut(QWidget* window);

// The preview of `window`'s visit as the window holds it, posted or not; the
// record is only read. What stops the receipt goes to the standard error box.
void previewVisit(QWidget* window);

} // namespace receipt
