#pragma once
// A stored file or version opened with the desktop's program, and a file's content replaced with the old one
// kept as a version.

#include "db/KelConnectionU.h"

class QWidget;

namespace KelStoredFile {
// Told before a file that is not a picture opens outside the program.
extern const QString NotAnImageNotice;
extern const QString CannotOpenNotice;
extern const QString FolderRefusal;

// The file row's content (ContentStatement) or a version's (VersionStatement), as ExtractToTemp reads them.
extern const QString ContentStatement;
extern const QString VersionStatement;

// Writes the content to a private temporary file named after `name` and `extension` and hands it to the
// desktop's program; says so when there is nothing to open.  True when the file was handed on.
bool OpenWithDesktop(QWidget* parent, TKelConnection& connection, const QVariant& key, const QString& statementKey,
                     const QString& name, const QString& extension);

// The file row takes the disk file `path`: its name, extension, MIME type and bytes, the old content
// kept as a version, both in one transaction.  A file that cannot be read changes nothing.
void ReplaceContent(TKelConnection& connection, const QVariant& file, const QString& path);
} // namespace KelStoredFile
