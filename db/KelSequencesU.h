#pragma once
// New keys from the database's sequences: the one way every caller draws a
// key.  A sequence that answers no value is an error, never a key of 0.
#include "db/KelConnectionU.h"

#include <QList>

// The next key of SEQ, the sequence of the connected schema: keys of new
// rows of the archive's and the framework's tables alike.
qlonglong KelNextKey(TKelConnection& connection);
// The next key of the manager schema's SEQ.
qlonglong KelNextManagerKey(TKelConnection& connection);
// The next value of the sequence named `sequence`.
qlonglong KelNextSequenceValue(TKelConnection& connection, const QString& sequence);
// `count` new keys of SEQ.  The backend answers with rows of keys; one that
// reserves a contiguous block answers with fewer rows (its first key) and
// the block continues in order from the last key it gave.
QList<qlonglong> KelReserveKeys(TKelConnection& connection, int count);
