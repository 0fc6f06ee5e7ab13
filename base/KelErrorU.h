#pragma once
// The base of the project's one family of failures: each carries the text that
// the user (or the log) sees, as the database or platform gave it.  It lives
// below every library so that leaf libraries (the imaging kit) can raise it too.
#include <QString>
#include <stdexcept>

class EKelError : public std::runtime_error {
public:
    explicit EKelError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
