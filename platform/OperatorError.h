#pragma once
#include <QString>
#include <stdexcept>

namespace platform {

// A failure the operator is told about as it stands: the message is written
// for them (Japanese, short, saying what to do where there is something to
// do). Each layer derives its own errors from this one, so the guard around a
// click and the commands' main functions show any of them without knowing
// which layer threw.
class OperatorError : public std::runtime_error {
public:
    explicit OperatorError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
