#pragma once
// The project's failures below the base type: database and schema errors, and
// the silent refusal of a before-event.
#include "base/KelErrorU.h"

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
