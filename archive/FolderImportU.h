#pragma once
// A folder from disk taken into a document with its tree: its sub-folders become folder rows with the
// same names and nesting, its files file rows under them.
#include "archive/FileIntakeU.h"

#include <functional>

// The folder as the import walks it: folder rows and files in the order they are stored (a folder
// before what it holds, its files before its sub-folders, each by name), and what was left out.
struct TFolderImportPlan {
    QList<TKelImportEntry> Entries;
    // Hidden files and folders, links that lead out of the folder (or into a folder above them), and
    // what is neither file nor folder: each with its reason, in Arabic.
    QStringList Skipped;
};

// Walks `folder`, the chosen folder itself the first folder row.  `nameFits` tells whether a folder's
// name can be stored; a folder whose name cannot is left out with all it holds.
TFolderImportPlan KelPlanFolderImport(const QString& folder, const std::function<bool(const QString& name)>& nameFits);

// What an import of a folder did.
struct TFolderImportResult {
    QList<qlonglong> Keys; // the rows stored, folders and files
    QStringList Skipped;   // as the plan left them out
};

// Plans and stores the folder under the target (its folder row, or the document's top level), with the
// transaction and batching of KelImportFiles; a file that cannot be stored raises EKelImportError after
// the rest is stored, as KelImportFiles does.
TFolderImportResult KelImportFolder(TKelConnection& connection, const QString& folder, const TKelImportTarget& target,
                                    const std::function<bool(const TKelImportProgress&)>& progress = {});

// The progress dialog's text: files and bytes done of all, and the time left estimated from the bytes
// done in `elapsedMs` (none before the first byte).
QString KelFolderImportProgressText(const TKelImportProgress& progress, qint64 elapsedMs);
