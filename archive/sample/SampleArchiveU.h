#pragma once
// The sample archive: a small, realistic archive for trying the program and
// for demonstrations.  A project tree three levels deep with Arabic names,
// two templates (one with a detail grid) attached at different levels with
// their data rows, about fifty documents with statuses and secrecy levels,
// folders and files with real contents, versions, annotations of every
// kind, a mailbox for three recipients and searchable text.
#include "db/KelConnectionU.h"

// The command line's --sample-data SERVICE and the first-run dialog's option.
// Refuses (EKelError) an archive that already holds projects or templates;
// writes everything in one transaction.  Rows are stamped with the
// connection's application user, or the built-in administrator when none is set.
void KelFillSampleArchive(TKelConnection& connection);
