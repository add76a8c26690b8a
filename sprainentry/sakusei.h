#pragma once
#include "platform/DataRoot.h"
#include "widgets/FeeForm.h"

#include <array>
#include <optional>
#include <span>

namespace Ui {
class TForm6;
}

// The sprain, bruise and strain entry window. Every control is laid out in sakusei.ui.
class TForm6 : public widgets::FeeForm {
    Q_OBJECT
public:
    // `mode` picks one of the alternative layouts ('a', 'b', 'c'); none keeps the designed one.
    explicit TForm6(const QString& databaseFolder = platform::databaseFolder(), std::optional<char> mode = std::nullopt,
                    QWidget* parent = nullptr);
    ~TForm6() override;

    // The alternative layouts, by the letter of --mode.
    static std::span<const widgets::DisplayMode> displayModes();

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
