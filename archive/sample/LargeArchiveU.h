#pragma once
// Fills an archive with many projects, documents and file rows with small
// contents, for benchmarks that need a large archive.  Rows go through the
// archive's triggers (audit stamps, file counts) as any other rows do.
#include "db/KelConnectionU.h"

struct TKelLargeArchiveShape {
    int documents = 100000;
    int filesPerDocument = 10;
    int documentsPerProject = 100;
    int contentBytes = 256;
};

struct TKelLargeArchiveCounts {
    qlonglong projects = 0;
    qlonglong documents = 0;
    qlonglong files = 0;
};

// Adds the rows in transactions of a thousand documents with their files.
TKelLargeArchiveCounts KelGenerateLargeArchive(TKelConnection& connection, const TKelLargeArchiveShape& shape);
