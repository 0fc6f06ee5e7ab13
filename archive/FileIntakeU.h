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
