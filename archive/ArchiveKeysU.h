#pragma once
// Many keys of the sequence SEQ at once, for bulk writers.
#include "db/KelConnectionU.h"

#include <QList>

// `count` new keys.  The backend answers with rows of keys; one that
// reserves a contiguous block answers with fewer rows (its first key) and
// the block continues in order from the last key it gave.
QList<qlonglong> KelReserveKeys(TKelConnection& connection, int count);
// One new key.
qlonglong KelNextKey(TKelConnection& connection);
