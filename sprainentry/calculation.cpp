#include "sprainentry/sakusei.h"
#include "ui_sakusei.h"
#include "widgets/Boxes.h"

#include "fees/Calculation.h"
#include "platform/Clock.h"
#include "platform/RateDraw.h"
#include "tables/Table.h"
#include "widgets/Colors.h"
#include "widgets/Shape.h"

#include <algorithm>
#include <string_view>

// Every step that can fail (a field the extra-fee table lacks, text in Edit1
// that is no amount, an amount out of range) comes before the first field is
// written, so a failed calculation leaves nothing half-computed behind; only
// the drawn rate is stored by then.
void TForm6::Button32Click()
{
    const auto rates = fees::rates(fees::Window::Sprainentry);
    const tables::Rate& rate = tables::rateForOutcome(rates, platform::drawUniform(tables::outcomesOf(rates)));
    const QString outsideText = ui->Edit1->text();
    Table1->open();
    Table1->edit();
    Table1->fieldByName("負担率").setAsString(QString::fromUtf8(rate.text));
    Table1->post();
    // Stores what was typed into the extra-fee boxes before the records are read afresh.
    Table3->open();
    Table3->edit();
    Table3->post();
    // Both records are read afresh as stored; a Table1 that cannot be opened
    // again leaves both closed. Reopening, not closing and opening, lets the
    // boxes go straight from the old record to the stored one instead of
    // blanking and refilling (and repainting) every box of Table3.
    try {
        Table1->reopen();
    } catch (...) {
        Table3->close();
        throw;
    }
    Table3->reopen();
    Table1->edit();
    Table3->edit();

    const fees::Records records{*Table1, *Table3, *Table2};
    const std::vector<fees::FieldWrite> writes =
        fees::sprainentry::calculate({outsideText, ui->Shape28->brushColor() == widgets::clLime,
                                      fees::recordValues(records), rate, platform::today()});
    fees::writeAll(records, writes);
    Table1->post();
    // The surcharge counted in the totals is stored with them, not left pending.
    Table3->post();
    const auto outside = std::find_if(writes.begin(), writes.end(), [](const fees::FieldWrite& w) {
        return std::string_view(w.field) == "保険外料金";
    });
    if (std::get<tables::Currency>(outside->value) == tables::Currency())
        widgets::emptyBox(ui->Edit1);
}
