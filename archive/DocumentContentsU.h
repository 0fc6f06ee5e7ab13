#pragma once
// What a document holds besides its own row: its folders and files with
// their versions and annotation marks, its rows in its template's tables and
// its searchable texts.
#include "db/KelConnectionU.h"

// Deletes everything the document holds, in the caller's transaction, so that
// the document's own row can follow without leaving anything unreachable.
// `templateKey` is the document's template (empty when none applies): its
// data row and its detail rows go too.
void KelDeleteDocumentContents(TKelConnection& connection, const QVariant& document, const QString& templateKey);
