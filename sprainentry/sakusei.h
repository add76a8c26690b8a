#pragma once
#include "fees/Visit.h"
#include "platform/DataRoot.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace Ui {
class TForm6;
}
namespace fees {
struct ButtonRow;
}
namespace tables {
class Database;
}
namespace widgets {
struct DisplayMode;
class DataSource;
class Shape;
} // namespace widgets

// The sprain/bruise receipt window. The form itself lives in sakusei.ui. The
// commands keep the designer's handler names (ButtonNClick); a fee button runs
// the engine's press for its row of the wiring table, found by its designed
// name; both under the standard error guard.
class TForm6 : public QWidget {
    Q_OBJECT
    // Declared before the tables and data sources made from them.
    const std::unique_ptr<tables::Database> m_database; // the one connection of all three tables
    tables::Table* const m_feeTable;                    // the visit record, opened with its typed field list
    tables::Table* const m_extraFeeTable;               // the surcharges kept apart from it
    tables::Table* const m_priceList;                   // only read
public:
    // `mode` picks one of the alternative layouts ('a', 'b', 'c'); none keeps the designed one.
    explicit TForm6(const QString& databaseFolder = platform::databaseFolder(), std::optional<char> mode = std::nullopt,
                    QWidget* parent = nullptr);
    ~TForm6() override;

    // The alternative layouts, by the letter of --mode.
    static std::span<const widgets::DisplayMode> displayModes();

    // The three tables by role, for the engine and for tests.
    fees::Records records() const { return {*m_feeTable, *m_extraFeeTable, *m_priceList}; }
    widgets::DataSource* const DataSource1;
    widgets::DataSource* const DataSource2;
    widgets::DataSource* const DataSource3;

public slots:
    // Commands.
    void Button30Click(); // full reset
    void Button31Click(); // force edit
    void Button32Click(); // calculation
    void Button35Click(); // back
    void Button37Click(); // end editing
    void Button38Click(); // help
    void Button40Click(); // reset the fee outside insurance

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();

    void showNote(const char* note);
    // A fee button of the wiring table: the engine's press over the visit
    // state read from the indicators, rendered back (marks and note) even
    // when the press stops at an error.
    void pressFee(const fees::ButtonRow& row);

    std::unique_ptr<Ui::TForm6> ui;
    std::array<widgets::Shape*, 34> m_indicators; // by number; there are no 0, 29 and 30
};
