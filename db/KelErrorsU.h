#pragma once
// The project's one family of failures: each carries the text that the user
// (or the log) sees, as the database or platform gave it.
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

// A statement the database refused, or a connection that failed.
class EKelDBError : public EKelError {
public:
    using EKelError::EKelError;
};

// The server's session ended (a restart) while a transaction was open: the
// transaction's work is gone.  The next transaction runs in a new session.
class EKelConnectionLost : public EKelDBError {
public:
    using EKelDBError::EKelDBError;
};

// A database that this program must not touch: newer than the program, or
// not one of this program's databases at all.
class EKelSchemaError : public EKelError {
public:
    using EKelError::EKelError;
};

// A before-event that refuses the operation; callers stop silently.
class EKelAbort : public EKelError {
public:
    EKelAbort() : EKelError(QString()) {}
};
