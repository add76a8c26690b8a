#pragma once
#include "fees/Visit.h"
#include "platform/DataRoot.h"

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <span>

class QLineEdit;
namespace Ui {
class TForm1;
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

// The multi-site entry window. Every control is laid out in Unit1.ui. The
// commands keep the designer's handler names (ButtonNClick); a fee button runs
// the engine's press for its row of the wiring table, found by its designed name.
class TForm1 : public QWidget {
    Q_OBJECT
    // Declared before the tables and data sources made from them.
    const std::unique_ptr<tables::Database> m_database; // the one connection of all three tables
    tables::Table* const m_feeTable;                    // the visit record
    tables::Table* const m_extraFeeTable;               // the surcharges kept apart from it
    tables::Table* const m_priceList;                   // only read
public:
    // `mode` picks one of the reduced layouts 'a', 'b', 'c'; none shows every control.
    explicit TForm1(const QString& databaseFolder = platform::databaseFolder(), std::optional<char> mode = std::nullopt,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // The reduced layouts for clinics that enter fewer sites or leave the
    // calculation to another station.
    static std::span<const widgets::DisplayMode> displayModes();

    // The three tables by role, for the engine and for tests.
    fees::Records records() const { return {*m_feeTable, *m_extraFeeTable, *m_priceList}; }
    widgets::DataSource* const DataSource1;
    widgets::DataSource* const DataSource2;

public slots:
    void FormCreate();
    void FormClose();

    // resets, edit state, help and close
    void Button1Click();
    void Button74Click();
    void Button75Click();
    void Button76Click();
    void Button77Click();
    void Button110Click();

    // calculation
    void Button73Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void editRecords();
    void postRecords();
    void storeRecords();

    // A fee button of the wiring table: the engine's press over the visit
    // state read from the indicators and boxes, rendered back even when the
    // press stops at an error.
    void pressFee(const fees::ButtonRow& row);

    std::unique_ptr<Ui::TForm1> ui;
    std::array<widgets::Shape*, 29> m_indicators; // by number; none is numbered 0
    std::array<QLineEdit*, 5> m_siteBoxes;
};
