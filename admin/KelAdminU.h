#pragma once
// What the administration screens share: their datasets on the framework
// tables of the session's manager schema, their name pickers, and the list
// of screens the framework's menu offers.
#include "framework/mainform/KelFormAppU.h"

class TKelLookUp;
class TKelSet;

// Points `set` at `table` of the session's manager schema, opening with the
// catalogue statement `key`; `excluded` are the joined display columns.
void KelManagerDataSet(TKelSet& set, const QString& table, const QStringList& excluded, const QString& key);
// A lookup on a table of the session's manager schema.
void KelManagerLookup(TKelLookUp& lookup, const QString& table);
// The user administration and backup screens, for TKelFormApp::AdminScreens.
TKelAdminScreens KelAdminScreens();
