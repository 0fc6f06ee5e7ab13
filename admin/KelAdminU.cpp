/*
 * Connects the administration screens to the application's one database session. Datasets and
 * lookups on manager-schema tables are pointed at that session's connection. The screen list
 * gathers the six admin screen classes that the framework's menu offers.
 */
#include "admin/KelAdminU.h"

#include "admin/KelDbExpU.h"
#include "admin/KelExpQU.h"
#include "admin/Kel_UserEU.h"
#include "admin/RolePrivsU.h"
#include "admin/USER_ROLEU.h"
#include "admin/UserU.h"
#include "core/kelDbU.h"
#include "framework/lookup/KelLookUpU.h"

namespace {
TKelConnection& session()
{
    return KelApp()->DB->Connection;
}
} // namespace

// The schema comes from the connection's own names, so the set follows whichever manager schema
// the session was opened with.
void KelManagerDataSet(TKelSet& set, const QString& table, const QStringList& excluded, const QString& key)
{
    TKelConnection& connection = session();
    set.setKelServerDB(&connection);
    set.setKelExcludFlds(excluded);
    set.setKelUser(connection.names().manager);
    set.setKelTblName(table);
    set.setStatement(key);
}

void KelManagerLookup(TKelLookUp& lookup, const QString& table)
{
    // The name carries the literal "{manager}." qualifier rather than the resolved schema name
    // that KelManagerDataSet reads from the connection.
    lookup.TableName = QStringLiteral("{manager}.") + table;
    lookup.IndexQuery().setKelServerDB(&session());
}

TKelAdminScreens KelAdminScreens()
{
    return {KelScreenClass<TKelDbExpF>(),  KelScreenClass<TKelExpQF>(), KelScreenClass<TKel_UserEF>(),
            KelScreenClass<TUSER_ROLEF>(), KelScreenClass<TUSERSF>(),   KelScreenClass<TRolePrivsF>()};
}
