#include "sprainentry/sakusei.h"
#include "ui_sakusei.h"
#include "widgets/Boxes.h"

#include "fees/Calculation.h"
#include "platform/Clock.h"
#include "platform/RateDraw.h"
#include "tables/SchemaFields.h"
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
    m_feeTable->open();
    m_feeTable->edit();
    m_feeTable->fieldByName(tables::schema::FeeField("負担率")).setAsString(QString::fromUtf8(rate.text));
    m_feeTable->post();
    // Stores what was typed into the extra-fee boxes before the records are read afresh.
    m_extraFeeTable->open();
    m_extraFeeTable->edit();
    m_extraFeeTable->post();
    // Both records are read afresh as stored; a fee record that cannot be opened
    // again leaves both closed. Reopening, not closing and opening, lets the
    // boxes go straight from the old record to the stored one instead of
    // blanking and refilling (and repainting) every box of the extra-fee record.
    try {
        m_feeTable->reopen();
    } catch (...) {
        m_extraFeeTable->close();
        throw;
    }
    m_extraFeeTable->reopen();
    m_feeTable->edit();
    m_extraFeeTable->edit();

    const fees::Records records = this->records();
    const std::vector<fees::FieldWrite> writes =
        fees::sprainentry::calculate({outsideText, ui->Shape28->brushColor() == widgets::clLime,
                                      fees::recordValues(records), rate, platform::today()});
    fees::writeAll(records, writes);
    m_feeTable->post();
    // The surcharge counted in the totals is stored with them, not left pending.
    m_extraFeeTable->post();
    const auto outside = std::find_if(writes.begin(), writes.end(), [](const fees::FieldWrite& w) {
        return std::string_view(w.field) == static_cast<const char*>(tables::schema::FeeField("保険外料金"));
    });
    if (std::get<tables::Currency>(outside->value) == tables::Currency())
        widgets::emptyBox(ui->Edit1);
}
