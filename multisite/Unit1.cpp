/*
 * Builds the multi-site fee entry window and routes its buttons to the shared fee engine and the
 * fee and extra-fee tables inherited from FeeForm. The constructor lays out the controls, collects
 * the indicator shapes and site boxes into arrays, wires the fee buttons to pressFee and opens the
 * database through FormCreate. editRecords, postRecords and storeRecords keep the two tables in
 * step: both are opened and put into edit, then both are posted. Closing stores the records first,
 * and closeEvent then decides whether the window may close.
 */
#include "multisite/Unit1.h"
#include "ui_Unit1.h"

#include "fees/Commands.h"
#include "fees/Press.h"
#include "platform/Clock.h"
#include "platform/ErrorBox.h"
#include "platform/Help.h"
#include "platform/Programs.h"
#include "platform/RateDraw.h"
#include "tables/Database.h"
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
#include <initializer_list>

namespace {

// The reduced layouts for clinics that enter fewer sites or leave the
// calculation to another station. 'a' is the full five-site layout.
const widgets::DisplayMode displayModeTable[] = {
    {'a', {}, {}},
    {'b',
     {"Edit3",    "Edit4",    "Edit5",    "DBEdit12", "DBEdit31", "DBEdit34", "DBEdit37", "Button4",  "Button5",
      "Button6",  "Button9",  "Button10", "Button11", "Button14", "Button15", "Button16", "Button19", "Button20",
      "Button21", "Button24", "Button25", "Button26", "Button29", "Button30", "Button31", "Button34", "Button35",
      "Button36", "Button39", "Button40", "Button41", "Button44", "Button45", "Button46", "Button49", "Button50",
      "Button51", "Button54", "Button55", "Button56", "Button80", "Button83", "Button86", "Button89", "Button92",
      "Button95", "Button59", "Button98", "Button101"},
     {}},
    {'c',
     {"Button73", "Edit3", "Edit4", "Edit5", "DBEdit31", "Button4", "Button5", "Button6", "Button80", "Button83"},
     {}},
};

} // namespace

TForm1::TForm1(const QString& databaseFolder, std::optional<char> mode, QWidget* parent)
    : widgets::FeeForm(databaseFolder, parent), DataSource1(new widgets::DataSource(m_feeTable, this)),
      DataSource2(new widgets::DataSource(m_extraFeeTable, this)), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    // The form is designed in pixels; a 9-point face would grow with the screen's dpi.
    QFont face = font();
    face.setPixelSize(12);
    setFont(face);

    // Each shape sits at the index of its own number, so Shape28 is element 28; Button1Click skips
    // the empty slot 0.
    m_indicators = {nullptr,     ui->Shape1,  ui->Shape2,  ui->Shape3,  ui->Shape4,  ui->Shape5,
                    ui->Shape6,  ui->Shape7,  ui->Shape8,  ui->Shape9,  ui->Shape10, ui->Shape11,
                    ui->Shape12, ui->Shape13, ui->Shape14, ui->Shape15, ui->Shape16, ui->Shape17,
                    ui->Shape18, ui->Shape19, ui->Shape20, ui->Shape21, ui->Shape22, ui->Shape23,
                    ui->Shape24, ui->Shape25, ui->Shape26, ui->Shape27, ui->Shape28};
    // The boxes are kept in order, site 1 first.
    m_siteBoxes = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5};

    // Each fee row of the Multisite wiring table calls pressFee with that row; Button110 is handed
    // to wire separately.
    wire(
        fees::Window::Multisite,
        {{QStringLiteral("DataSource1"), DataSource1}, {QStringLiteral("DataSource2"), DataSource2}},
        [this](const fees::ButtonRow& row) { pressFee(row); }, ui->Button110);

    // Without a mode, every control stays visible.
    if (mode)
        widgets::applyDisplayMode(this, displayModes(), *mode);
    centre();

    // A database that cannot be opened is reported, and the window still
    // opens so the operator sees what is wrong.
    widgets::guardedTransaction(this, m_database.get(), [this] { FormCreate(); });
    // This runs after the guarded open, whether or not that open succeeded.
    widgets::reportBackupFailure(this, *m_database);
}

TForm1::~TForm1() = default;

std::span<const widgets::DisplayMode> TForm1::displayModes()
{
    return displayModeTable;
}

void TForm1::FormCreate()
{
    m_feeTable->open();
    m_priceList->open();
    // The reset gives a new window white indicators, emptied records and empty site boxes.
    ui->Button1->click();
}

void TForm1::FormClose()
{
    storeRecords();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    const bool stored = widgets::closeStored(this, *m_database, [this] { FormClose(); });
    // Stay open only while closing would lose typed or pressed-in data; a
    // database that never opened holds nothing to lose and must not trap the operator.
    const auto pending = [](const tables::Table* t) {
        return t->state() == tables::Table::State::Edit || t->state() == tables::Table::State::Insert;
    };
    // For example, if storing failed and the fee table is still in Edit, the window stays open; if
    // storing failed but both tables are in another state, it closes.
    event->setAccepted(stored || !(pending(m_feeTable) || pending(m_extraFeeTable)));
}

void TForm1::pressFee(const fees::ButtonRow& row)
{
    // The visit is read from the indicators and boxes, pressed, and then drawn back onto them.
    widgets::pressOnView({m_indicators, m_siteBoxes}, [&](fees::Visit& visit) {
        fees::PressResult result;
        fees::multisite::press(row, visit, records(), result);
    });
}

void TForm1::editRecords()
{
    m_feeTable->open();
    m_extraFeeTable->open();
    m_feeTable->edit();
    m_extraFeeTable->edit();
}

void TForm1::postRecords()
{
    m_feeTable->post();
    m_extraFeeTable->post();
}

void TForm1::storeRecords()
{
    // The edit comes first so that post always has an edit state to store, even when a table was
    // not being edited.
    editRecords();
    postRecords();
}

void TForm1::Button1Click()
{
    for (widgets::Shape* shape : m_indicators)
        if (shape)
            shape->setBrushColor(widgets::clWhite);
    // The records go into edit before they are emptied, and are posted only after the boxes are
    // cleared as well.
    editRecords();
    fees::emptyFullReset(fees::Window::Multisite, records());
    for (QLineEdit* box : m_siteBoxes)
        widgets::emptyBox(box);
    postRecords();
}

void TForm1::Button73Click()
{
    // The rate draw is passed in as a function and today's date as a value, so calculateVisit
    // takes no clock or random source of its own.
    fees::multisite::calculateVisit(widgets::readVisit({m_indicators, m_siteBoxes}), ui->Edit6->text(), records(),
                                    platform::drawUniform, platform::today());
}

void TForm1::Button74Click()
{
    // Only the box is emptied; the stored out-of-insurance fee changes at the next calculation.
    widgets::emptyBox(ui->Edit6);
}
void TForm1::Button75Click()
{
    close();
}
void TForm1::Button76Click()
{
    editRecords();
}
void TForm1::Button77Click()
{
    storeRecords();
}
void TForm1::Button110Click()
{
    platform::startHelp(platform::programPath(QString::fromUtf8(platform::multisiteProgram.helpProgram)));
}
