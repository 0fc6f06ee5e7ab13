#pragma once
// Users whose roles grant chosen privilege keys, and their login without the
// dialog, for tests of what a user may see.
#include "KelTestDbU.h"
#include "core/KelAppU.h"

#include <QStringList>

// Gives `db` the program's schema and connects the application's session to it.
void KelConnectApp(TKelApp& app, const TKelTestDatabase& db);
// Creates `user` (when missing) with one new role granting `keys`; a key the
// privilege catalogue lacks is added to it.
void KelGrantKeys(TKelApp& app, const QString& user, const QStringList& keys);
// What a successful login leaves: the user's name and privilege rows.
void KelLogInAs(TKelApp& app, const QString& user);
