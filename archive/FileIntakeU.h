#pragma once
// Files taken into the archive from disk: each becomes a file row of a
// document, its content stored in the row.
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"

#include <functional>

// The MIME type a file's extension names; "application/octet-stream" when
// it names none.  Never empty.
QString MimeTypeOfFile(const QString& fileName);
// The file's extension without its dot, cut to what FILE_EXT holds (whole characters).
QString KelStoredExtension(const QString& path);

// Where imported files go: the document (and its project), and the folder
// row they are filed under (null for the document's top level).
struct TKelImportTarget {
    QVariant projectId;
    QVariant documentId;
    QVariant folderId;
};

// Some files of a batch could not be stored; the others were.
class EKelImportError : public EKelError {
public:
    EKelImportError(const QString& message, const QList<qlonglong>& stored) : EKelError(message), Stored(stored) {}
    QList<qlonglong> Stored;
};

// One entry of an import, in the order entries are stored: a file from disk, or a folder row that
// later entries may go under.
struct TKelImportEntry {
    QString Path;       // the file on disk; empty for a folder row
    QString FolderName; // the folder row's name
    qint64 Size = 0;    // the file's size as found, for batching and progress
    int Parent = -1;    // the index of the folder entry it goes under; -1: the target's folder

    bool IsFolder() const { return Path.isEmpty(); }
};

// How far an import is: files and their bytes done, of all.
struct TKelImportProgress {
    int Files = 0;
    int TotalFiles = 0;
    qint64 Bytes = 0;
    qint64 TotalBytes = 0;
};

// Stores each file as its own row named after the file, with its content,
// the row and its content together or not at all.  The content is read in
// pieces as it is written, so memory does not grow with the file.
// `progress`(files done, files in all) is asked after every file; false
// stops there, keeping what is stored.  Returns the keys of the new rows.
// A file that cannot be read, that changes size while it is read, a picture
// the decoder process finds damaged or too large, or a file whose row the
// database refuses, leaves nothing behind and does not stop the batch; the
// batch then ends with EKelImportError naming each such file.
QList<qlonglong> KelImportFiles(TKelConnection& connection, const QStringList& files, const TKelImportTarget& target,
                                const std::function<bool(int done, int total)>& progress = {});

// KelImportFiles over entries that may be folder rows: a folder row is written in the batch of the
// entries around it, so a stop keeps a folder row only with the files stored with it.  A folder row
// the database refuses takes the entries under it along (each named in the report).  `progress` is
// asked after every file.  Returns the keys of the stored rows, folders and files, in entry order.
QList<qlonglong> KelImportEntries(TKelConnection& connection, const QList<TKelImportEntry>& entries,
                                  const TKelImportTarget& target,
                                  const std::function<bool(const TKelImportProgress&)>& progress = {});
