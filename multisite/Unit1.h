#pragma once
#include "platform/DataRoot.h"
#include "widgets/FeeForm.h"

#include <array>
#include <optional>
#include <span>

class QLineEdit;
namespace Ui {
class TForm1;
}

// The multi-site entry window. Every control is laid out in Unit1.ui.
class TForm1 : public widgets::FeeForm {
    Q_OBJECT
public:
    // `mode` picks one of the reduced layouts 'a', 'b', 'c'; none shows every control.
    explicit TForm1(const QString& databaseFolder = platform::databaseFolder(), std::optional<char> mode = std::nullopt,
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // The reduced layouts for clinics that enter fewer sites or leave the
    // calculation to another station.
    static std::span<const widgets::DisplayMode> displayModes();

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
