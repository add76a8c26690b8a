#pragma once
#include "fees/Rules.h"
#include "fees/Visit.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
namespace tables {
class Database;
class Table;
} // namespace tables

namespace widgets {

// What a form's header names of this layer.
class DataSource;
struct DisplayMode;
class Shape;

// What both fee-entry windows hold besides their designed form: the one
// connection, its three tables by role, and the wiring every form gets once
// its controls exist. The commands keep the designer's handler names
// (ButtonNClick); a fee button runs the engine's press for its row of the
// wiring table, found by its designed name; both under the standard error guard.
class FeeForm : public QWidget {
    Q_OBJECT
public:
    ~FeeForm() override;

    // The three tables by role, for the engine and for tests.
    fees::Records records() const { return {*m_feeTable, *m_extraFeeTable, *m_priceList}; }

protected:
    FeeForm(const QString& databaseFolder, QWidget* parent);

    // After the form's setupUi: every data-aware box bound to the source its
    // dataSourceName names; every "ButtonN" wired to its ButtonNClick slot or,
    // for a fee button of `window`'s wiring table, to `press`, each click one
    // guarded transaction; F1 pressing `helpButton`; Ctrl+P previewing the
    // receipt of the visit these tables hold.
    void wire(fees::Window window, const QHash<QString, DataSource*>& sources,
              std::function<void(const fees::ButtonRow&)> press, QAbstractButton* helpButton);
    // Places the window, at its present size, in the middle of its screen.
    void centre();

    // Declared before the tables made from it.
    const std::unique_ptr<tables::Database> m_database; // the one connection of all three tables
    tables::Table* const m_feeTable;                    // the visit record
    tables::Table* const m_extraFeeTable;               // the surcharges kept apart from it
    tables::Table* const m_priceList;                   // only read
};

} // namespace widgets
