#pragma once
// A user given a role of the framework by an administrator's command: the user and the role are made when
// missing, and a role made here opens every menu group and screen of the program, so that what its
// holders may do in each project is then set on the archive privileges screen.
#include "db/KelConnectionU.h"

// Returns the role's key; all in one transaction.  A new user has no password yet (--set-password).
qlonglong KelGrantRole(TKelConnection& connection, const QString& user, const QString& role, const QString& program);
