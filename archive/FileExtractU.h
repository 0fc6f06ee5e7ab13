#pragma once
// Stored content written out to a private temporary file, and such files handed to the desktop's program.

#include "db/KelConnectionU.h"

#include <QUrl>
#include <functional>

// The user's private folder for extracted files (mode 0700, under the cache folder), made when missing.
QString KelExtractFolder();

// The name as a single file name: folder parts, separators and NUL go; "." and ".." become empty.
QString KelSafeFileName(const QString& name);

// Creates a file that did not exist in `folder`: `stem.ext`, else `stem-2.ext`, `stem-3.ext`... (the
// extension made safe too, none when empty), and writes `bytes` into it.  Returns its path.
QString KelWriteNewFile(const QString& folder, const QString& stem, const QString& extension, const QByteArray& bytes);

// Removes extracted files older than a week; run once at start-up.
void KelRemoveOldExtracts();

// Writes the content of the row that the catalogue statement `statementKey` finds for `key` (its
// parameter :pid, its column BIN_ON_DB) to a new file of the private folder, named after the moment,
// the `name` without any folder part, and `extension`.  A name in use gets a counter, so no other
// extraction's file is replaced.  Returns the file's name, or empty when there is no row; an empty
// content raises EKelError naming the file.
QString ExtractToTemp(TKelConnection& connection, const QVariant& key, const QString& statementKey, const QString& name,
                      const QString& extension);

// Opens a file with the desktop's program; replaced in tests.
using TDesktopOpener = std::function<bool(const QUrl& file)>;
TDesktopOpener& KelDesktopOpener();
