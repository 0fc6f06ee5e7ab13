#pragma once
// The annotation marks of an archive file as rows of VYPROJ_DOCS_FILES_ANNOTATION: loading them when an
// image opens and saving them back (rows inserted, updated and deleted to match the marks).
#include "db/KelConnectionU.h"
#include "imaging/annotate/AnnotationMarksU.h"

class TAnnotationStore {
public:
    explicit TAnnotationStore(TKelConnection& connection) : m_connection(connection) {}

    // The marks of the file's rows in key order, each tagged with its row.  A row of an unknown kind is
    // skipped; a colour that is empty or not a number takes the kind's default colour (and a log line).
    TAnnotationMarks Load(const QVariant& file);

    // Makes the file's rows match `marks`, in a transaction of its own (so call it after the image's
    // save has committed): a mark without a row, or whose row no longer exists for the file, gets a new
    // row (and its tag); the others update their row; rows of no mark are deleted, so saving no marks
    // deletes them all.  A file with no row of its own is refused with an Arabic EKelError before
    // anything is written; on any failure nothing is written and the tags stay as they were.
    void Save(const QVariant& file, TAnnotationMarks& marks);

    // A new mark's row at once, as the add commands write it for a file that has its row: the mark is
    // tagged with the new key.  Refused like Save for a file with no row of its own.
    void Insert(const QVariant& file, TAnnotationMark& mark);

private:
    void checkTextLimits(const TAnnotationMark& mark);
    void refuseWithoutFileRow(const QVariant& file);
    QSet<qlonglong> storedKeys(const QVariant& file);
    // The row key of each mark: its tag when that names a stored row not claimed by an earlier mark,
    // else a new key (all drawn in one trip).
    QList<qlonglong> rowKeys(const TAnnotationMarks& marks, const QSet<qlonglong>& stored);

    TKelConnection& m_connection;
};
