#pragma once
// The recognition queue kept in the database: one job per page of a stored picture, claimed by one
// worker of one client at a time, its text written into the search index as the file's page row.
#include "archive/ocr/OcrRecognizerU.h"
#include "db/KelConnectionU.h"

#include <optional>

struct TOcrJob {
    qlonglong Id = 0;
    qlonglong File = 0;
    int Page = 1;
    int Attempts = 0; // this one included
};

namespace KelOcrQueue {
// The oldest waiting job, taken with one conditional write: two workers (of this client or another)
// never get the same job.  Empty when nothing waits.
std::optional<TOcrJob> claim(TKelConnection& connection, const QString& worker);
// The job's text becomes its page's row of the search index, its words kept in the same row, in one
// transaction with the job's end.  False, writing nothing, when the job is no longer this worker's (the
// file was replaced or removed meanwhile). The first page also queues the file's further pages.
bool finish(TKelConnection& connection, const TOcrJob& job, const QString& worker, const TOcrReading& page,
            int pageCount);
// A failed attempt: the job waits again, or after its second attempt stays failed with the reason.
void fail(TKelConnection& connection, const TOcrJob& job, const QString& worker, const QString& reason);
// Jobs claimed an hour ago by a client that never ended them (it died): waiting again, or failed
// once they have had their two attempts.
void releaseStale(TKelConnection& connection);
// Every picture's pages recognised again (vydms --ocr SERVICE --all).
void queueEverything(TKelConnection& connection);
// Jobs waiting or being recognised.
int remaining(TKelConnection& connection);
} // namespace KelOcrQueue
