#pragma once
// Files and folders the program creates for the user (the embedded archive,
// the settings file, the error file) hold archived contents, password hashes
// and error texts: they are readable by their owner only.  What already
// exists is left as it is, except where the program owns it outright.
#include <QString>

// Creates the folder and any missing parents, each new one with mode 0700;
// false when the folder cannot be made.
bool KelMakePrivateFolder(const QString& path);
// Creates an empty file with mode 0600 when there is none (its folder as
// above); an existing file is not touched.  Throws EKelError when the file
// cannot be made.
void KelCreatePrivateFile(const QString& path);
// Sets mode 0600 on a file the program owns outright.
void KelRestrictToOwner(const QString& path);
