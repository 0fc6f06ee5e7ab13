#pragma once
// A consistent copy of an embedded (SQLite) archive taken in-process and hashed on the way: the database
// file's bytes are copied as they are under a read transaction that keeps every checkpoint off the file.
#include <QByteArray>
#include <QString>

struct TKelSqliteSnapshot {
    QByteArray Sha256; // of the copy, hexadecimal; empty when the copy failed
    QString Error;     // in Arabic, with SQLite's or the system's own words
};

// Copies the database `source` to `target` (made anew, its owner's alone) and syncs it to the disk. The copy
// is the database as one transaction sees it: the file alone holds that state once every change before it
// has been checkpointed, and while the transaction lasts no checkpoint writes to the file. Writers keep
// working meanwhile. When the file does not catch up within a few tries (a reader holds an old snapshot,
// or a writer is that busy), SQLite's online backup copies the database through its log instead, and the
// copy is hashed after it is made.
TKelSqliteSnapshot KelCopySqliteSnapshot(const QString& source, const QString& target);
