#include "sprainentry/sakusei.h"
#include "ui_sakusei.h"

#include "fees/Commands.h"
#include "fees/Press.h"
#include "platform/Clock.h"
#include "platform/ErrorBox.h"
#include "platform/Help.h"
#include "platform/Programs.h"
#include "platform/RateDraw.h"
#include "tables/Database.h"
#include "tables/Schema.h"
#include "tables/SchemaFields.h"
#include "tables/Table.h"
#include "widgets/Boxes.h"
#include "widgets/Colors.h"
#include "widgets/DBEdit.h"
#include "widgets/DataSource.h"
#include "widgets/DisplayModes.h"
#include "widgets/Handlers.h"
#include "widgets/Shape.h"
#include "widgets/VisitView.h"

#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <span>
#include <utility>

namespace {

constexpr const char* guideText = "打撲挫傷捻挫の古い疾病順に1.2.3と番号がついています。"
                                  "施療料は　施療料1　施療料2　施療料3　後療料は　後療料1　後療料2　後療料3の順です。"
                                  "電療料、冷、温罨法料も同様です。往療料の数字はｋｍです。"
                                  "　往療料2-4ｋは片道2ｋｍ越え4ｋｍ越えない距離を示します。";

// The alternative layouts: which controls each one hides and shows.
const widgets::DisplayMode displayModeTable[] = {
    {'c',
     {"Button6", "Button9", "Button12", "Button15", "Button3", "Button2", "Button1", "Button5", "Button32",
      "EditDBEdit7", "EditDBEdit3", "EditDBEdit4", "Editkx", "EditDBEdit10", "EditDBEdit13", "EditDBEdit16", "Editd3"},
     {}},
    {'b',
     {"Button6", "Button9", "Button12", "Button15", "Button27", "EditDBEdit7", "EditDBEdit10", "EditDBEdit13",
      "EditDBEdit16", "Editd3"},
     {"EditDBEdit3"}},
    {'a', {}, {"Button6", "Button9", "Button12", "Button15", "Button27", "EditDBEdit3", "EditDBEdit16", "Editd3"}},
};

} // namespace

TForm6::TForm6(const QString& databaseFolder, std::optional<char> mode, QWidget* parent)
    : widgets::FeeForm(databaseFolder, parent), DataSource1(new widgets::DataSource(m_feeTable, this)),
      DataSource2(new widgets::DataSource(m_priceList, this)),
      DataSource3(new widgets::DataSource(m_extraFeeTable, this)), ui(std::make_unique<Ui::TForm6>())
{
    ui->setupUi(this);
    // Two captions are sized in pixels, which a font in the form file cannot
    // say; a style sheet could, at the cost of a style-sheet style and its
    // parsing at every start.
    for (const auto& [caption, pixels] : {std::pair<QWidget*, int>{ui->Label42, 19}, {ui->Button35, 13}}) {
        QFont font = caption->font();
        font.setPixelSize(pixels);
        caption->setFont(font);
    }
    m_feeTable->setFieldDefs(tables::schema::feeFields());
    m_indicators = {nullptr,     ui->Shape1,  ui->Shape2,  ui->Shape3,  ui->Shape4,  ui->Shape5,  ui->Shape6,
                    ui->Shape7,  ui->Shape8,  ui->Shape9,  ui->Shape10, ui->Shape11, ui->Shape12, ui->Shape13,
                    ui->Shape14, ui->Shape15, ui->Shape16, ui->Shape17, ui->Shape18, ui->Shape19, ui->Shape20,
                    ui->Shape21, ui->Shape22, ui->Shape23, ui->Shape24, ui->Shape25, ui->Shape26, ui->Shape27,
                    ui->Shape28, nullptr,     nullptr,     ui->Shape31, ui->Shape32, ui->Shape33};
    widgets::applyIme(ui->Edit1, widgets::Ime::Off);
    wire(
        fees::Window::Sprainentry,
        {{QStringLiteral("DataSource1"), DataSource1},
         {QStringLiteral("DataSource2"), DataSource2},
         {QStringLiteral("DataSource3"), DataSource3}},
        [this](const fees::ButtonRow& row) { pressFee(row); }, ui->Button38);
    ui->Panel1->setFocus();
    centre();
    FormCreate();
    widgets::reportBackupFailure(this, *m_database);
    // The layout is window state, not data: it applies even when the tables could not be opened.
    if (mode)
        widgets::applyDisplayMode(this, displayModes(), *mode);
}

TForm6::~TForm6() = default;

void TForm6::FormCreate()
{
    // One guard for the whole of it: a table that cannot be opened skips the
    // reset and the guide text, and the window still opens to show the error.
    widgets::guardedTransaction(this, m_database.get(), [this] {
        m_feeTable->open();
        m_extraFeeTable->open();
        Button30Click();
        showNote(guideText);
    });
}

void TForm6::pressFee(const fees::ButtonRow& row)
{
    fees::PressResult result;
    const auto note = qScopeGuard([&] {
        if (result.note)
            showNote(result.note);
    });
    widgets::pressOnView({m_indicators, {}},
                         [&](fees::Visit& visit) { fees::sprainentry::press(row, visit, records(), result); });
}

// The same note pressed again stays as it is: laying the memo out afresh
// and repainting it would cost every such press for nothing.
void TForm6::showNote(const char* note)
{
    const QString text = QString::fromUtf8(note);
    if (ui->Memo1->toPlainText() != text)
        ui->Memo1->setPlainText(text);
}

std::span<const widgets::DisplayMode> TForm6::displayModes()
{
    return displayModeTable;
}

void TForm6::closeEvent(QCloseEvent* event)
{
    event->setAccepted(widgets::closeStored(this, *m_database, [this] { FormClose(); }));
}

// Typing after "強制編集" and the boxes of the extra-fee record leave their
// records in edit state; closing stores them rather than dropping them.
// A post that fails keeps the window open, so nothing is lost silently.
void TForm6::FormClose()
{
    for (tables::Table* table : {m_feeTable, m_extraFeeTable})
        if (table->isActive())
            table->post();
}

// Closing first drops whatever was pending, so the reset starts from the
// records as stored and its own posts store nothing half-typed.
void TForm6::Button30Click()
{
    m_extraFeeTable->close();
    m_feeTable->reopen();
    m_feeTable->edit();
    for (widgets::Shape* indicator : m_indicators)
        if (indicator)
            indicator->setBrushColor(widgets::clWhite);
    fees::emptyFullReset(fees::Window::Sprainentry, records(), fees::Record::Fee);
    m_feeTable->post();
    m_extraFeeTable->open();
    m_extraFeeTable->edit();
    fees::emptyFullReset(fees::Window::Sprainentry, records(), fees::Record::ExtraFee);
    m_extraFeeTable->post();
}

// The text of Edit1 is taken before anything is stored, as the operator left it.
void TForm6::Button32Click()
{
    const fees::sprainentry::Calculated shown = fees::sprainentry::calculateVisit(
        widgets::readVisit({m_indicators, {}}), ui->Edit1->text(), records(), platform::drawUniform, platform::today());
    if (shown.outsideInsuranceIsZero)
        widgets::emptyBox(ui->Edit1);
}

void TForm6::Button31Click()
{
    m_feeTable->open();
    m_feeTable->edit();
}

void TForm6::Button35Click()
{
    close();
}

void TForm6::Button37Click()
{
    m_feeTable->open();
    m_feeTable->edit();
    m_feeTable->post();
}

void TForm6::Button38Click()
{
    platform::startHelp(platform::programPath(QString::fromUtf8(platform::sprainentryProgram.helpProgram)));
}

void TForm6::Button40Click()
{
    fees::sprainentry::zeroOutsideInsurance(records());
    widgets::emptyBox(ui->Edit1);
}
