#pragma once
// A document's searchable text row: its name, notes and the values of its
// template's fields in one row of FULLSEARCH_MASTER (ID = the document,
// MASTERID empty), written again whenever the document is saved.
#include "db/KelConnectionU.h"

#include <functional>

// Writes the document's text row anew; removes it when the document is gone.
void KelRefreshDocumentSearchText(TKelConnection& connection, const QVariant& document);
// Writes every document's text row again (vydms --reindex); `progress` hears
// how many of how many are done.
void KelReindexSearchTexts(TKelConnection& connection, const std::function<void(int done, int total)>& progress = {});
