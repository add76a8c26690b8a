/*
 * Owns the database connection and the three role tables that a fee-entry window uses, wires the
 * designed controls once they exist, and centres the window on its screen. The tables are Qt
 * children of the form and are built from the connection, which the form holds through a unique
 * pointer.
 */
#include "widgets/FeeForm.h"

#include "platform/Help.h"
#include "receipt/Preview.h"
#include "tables/Database.h"
#include "tables/SchemaFields.h"
#include "tables/Table.h"
#include "widgets/DBEdit.h"
#include "widgets/Handlers.h"

#include <QScreen>
#include <QStyle>

namespace widgets {

FeeForm::FeeForm(const QString& databaseFolder, QWidget* parent)
    : QWidget(parent), m_database(std::make_unique<tables::Database>(databaseFolder)),
      m_feeTable(new tables::Table(*m_database, QString::fromUtf8(tables::schema::feeTableName), this)),
      m_extraFeeTable(new tables::Table(*m_database, QString::fromUtf8(tables::schema::extraFeeTableName), this)),
      m_priceList(new tables::Table(*m_database, QString::fromUtf8(tables::schema::priceListTableName), this))
{
}

// Defaulted here, where tables::Database is a complete type, so that the unique_ptr can destroy
// it.
FeeForm::~FeeForm() = default;

void FeeForm::wire(fees::Window window, const QHash<QString, DataSource*>& sources,
                   std::function<void(const fees::ButtonRow&)> press, QAbstractButton* helpButton)
{
    // Fee buttons and slot buttons share m_database, so each click runs as one transaction of the
    // form's own connection.
    bindDataAwareBoxes(this, sources);
    connectHandlers(this, this, feeButtons(window, std::move(press)), m_database.get());
    platform::addHelpShortcut(this, helpButton);
    // The print preview reads only the visit and surcharge tables, not the price list.
    receipt::addPrintShortcut(this, *m_feeTable, *m_extraFeeTable);
}

void FeeForm::centre()
{
    // screen() can be null, and then the geometry stays as it is. For example, an 800x600 window
    // in an available area of 1920x1040 at the origin is placed at (560,220).
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

} // namespace widgets
