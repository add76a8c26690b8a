/*
 * Connects designed push buttons to handlers and runs every handler inside the error guard and,
 * when there is a database, inside one transaction of it. connectHandlers finds each ButtonN's
 * ButtonNClick slot by name, and only when that slot is missing does it ask a WiredButton such as
 * feeButtons for an action. Both paths end in guardedTransaction. closeStored runs a window's
 * close the same way, and reportBackupFailure shows a backup failure that was kept from an earlier
 * close.
 */
#include "widgets/Handlers.h"

#include "platform/ErrorBox.h"
#include "tables/Database.h"

#include <QMetaMethod>
#include <QPushButton>
#include <algorithm>

namespace widgets {

namespace {
// "Button" and a number: the buttons that have a handler of their name.
bool isHandledButton(const QString& name)
{
    // "Button12" passes this test. "Button" fails the size check, and "Button1a" fails the digit
    // check.
    const QStringView prefix = u"Button";
    return name.size() > prefix.size() && name.startsWith(prefix)
           && std::all_of(name.begin() + prefix.size(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

bool guardedTransaction(QWidget* parent, tables::Database* database, const std::function<void()>& fn)
{
    return platform::guarded(parent, [&] {
        // Without a database, fn runs under the guard with no transaction.
        if (!database)
            return fn();
        tables::Database::Transaction transaction(*database);
        try {
            fn();
        } catch (...) {
            // A failed write has rolled the transaction back already; any
            // other stop keeps what was posted before it.
            transaction.commit();
            // Rethrowing lets the guard show the error and report the run as not completed.
            throw;
        }
        transaction.commit();
    });
}

bool closeStored(QWidget* window, tables::Database& database, const std::function<void()>& formClose)
{
    if (!guardedTransaction(window, &database, formClose))
        return false;
    // The backup runs only after the close has stored. Its result does not change the true
    // returned here.
    database.closingBackup();
    return true;
}

void reportBackupFailure(QWidget* window, tables::Database& database)
{
    if (const auto why = database.takeBackupFailure())
        platform::showError(window, *why);
}

void connectHandlers(QObject* form, QWidget* parent, const WiredButton& wired, tables::Database* database)
{
    const QMetaObject* meta = form->metaObject();
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (!isHandledButton(button->objectName()))
            continue;
        // For example, "Button3" looks for the slot "Button3Click()".
        const QByteArray slot = button->objectName().toLatin1() + "Click()";
        const int index = meta->indexOfSlot(slot.constData());
        // A designed slot takes precedence over the wiring table. The table is asked only when no
        // slot exists, and a name the table does not hold falls through to the missing-slot
        // report.
        if (index < 0 && wired) {
            if (std::function<void()> action = wired(button->objectName())) {
                // The lambda captures parent and database as raw pointers, so both must remain
                // valid for as long as the button can be clicked.
                QObject::connect(button, &QPushButton::clicked, form, [parent, database, action = std::move(action)] {
                    guardedTransaction(parent, database, action);
                });
                continue;
            }
        }
        Q_ASSERT_X(index >= 0, "connectHandlers", slot.constData());
        if (index < 0) {
            qCritical("%s has no slot %s", meta->className(), slot.constData());
            continue;
        }
        const QMetaMethod handler = meta->method(index);
        // The slot is invoked directly on form, inside the same guard and transaction that wired
        // actions get.
        QObject::connect(button, &QPushButton::clicked, form, [form, parent, handler, database] {
            guardedTransaction(parent, database, [&] { handler.invoke(form, Qt::DirectConnection); });
        });
    }
}

WiredButton feeButtons(fees::Window window, std::function<void(const fees::ButtonRow&)> press)
{
    return [window, press = std::move(press)](const QString& name) -> std::function<void()> {
        const fees::ButtonRow* row = fees::findButton(window, name.toLatin1().constData());
        // A name that is missing from the table, or that belongs to a command family, yields an
        // empty function, so that button keeps its ButtonNClick slot.
        if (!row || fees::isCommand(row->family))
            return {};
        return [press, row] { press(*row); };
    };
}

} // namespace widgets
