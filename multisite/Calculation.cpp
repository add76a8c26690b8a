#include "multisite/Unit1.h"
#include "ui_Unit1.h"

#include "fees/Calculation.h"
#include "platform/Clock.h"
#include "platform/RateDraw.h"
#include "tables/SchemaFields.h"
#include "tables/Table.h"

#include <QLineEdit>

// The drawn rate is stored on its own first, so the operator sees the rate
// forced on the visit even when the rest cannot be computed. Everything else is converted, looked up and summed before
// the first field is written: a box that holds no amount, a missing field or a sum beyond the currency range stops the
// calculation with the record as it was, and no half-computed total is left in edit state for the next post to store.
void TForm1::Button73Click()
{
    const auto rates = fees::rates(fees::Window::Multisite);
    const tables::Rate& rate = tables::rateForOutcome(rates, platform::drawUniform(tables::outcomesOf(rates)));
    m_feeTable->open();
    m_feeTable->edit();
    m_feeTable->fieldByName(tables::schema::FeeField("負担率")).setAsString(QString::fromUtf8(rate.text));
    m_feeTable->post();

    m_extraFeeTable->open();
    const fees::Records records = this->records();
    fees::multisite::CalculationInput input{
        {}, ui->Edit6->text(), fees::recordValues(records), rate, platform::today()};
    for (int site = 1; site <= fees::multisite::siteCount; ++site)
        input.siteBoxes[std::size_t(site - 1)] = siteBox(site)->text();
    const std::vector<fees::FieldWrite> writes = fees::multisite::calculate(input);

    m_feeTable->edit();
    m_extraFeeTable->edit();
    fees::writeAll(records, writes);
    m_feeTable->post();
    m_extraFeeTable->post();
}
