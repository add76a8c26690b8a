/*
 * Sends operator-facing errors to one replaceable sink, falling back to a critical box titled with
 * the display name, and turns exceptions from a callback into such errors.
 */
#include "platform/ErrorBox.h"

#include "platform/OperatorError.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <exception>
#include <utility>

namespace platform {

namespace {
ErrorSink& currentSink()
{
    // Built on first use, so the sink exists whatever the order of static initialisation.
    static ErrorSink sink;
    return sink;
}
} // namespace

void showError(QWidget* parent, const QString& message)
{
    if (const ErrorSink& sink = currentSink())
        sink(parent, message);
    else
        QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), message);
}

ErrorSink setErrorSink(ErrorSink sink)
{
    // The old sink is returned so a caller can restore it; an empty sink means the message box.
    return std::exchange(currentSink(), std::move(sink));
}

bool guarded(QWidget* parent, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const OperatorError& e) {
        showError(parent, e.message());
    } catch (const std::exception& e) {
        showError(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        showError(parent, QStringLiteral("予期しないエラーが発生しました。処理を中止しました。"));
    }
    return false;
}

} // namespace platform
