/*
 * Turns the recognition queue's named statements into calls. claim reads one job from the first
 * row of its statement. finish, in one transaction, checks that ending the job changed exactly one
 * row, replaces the page's text row and, for page 1, queues the file's later pages. fail,
 * releaseStale, queueEverything and remaining each run a single statement. A job and its worker's
 * name, passed together, name the job to finish or fail.
 */
#include "archive/ocr/OcrQueueU.h"

#include "db/KelSequencesU.h"

namespace {
// finish and fail both name the job by these two keys, "job" and "worker".
QVariantMap ocrJobValues(const TOcrJob& job, const QString& worker)
{
    return {{QStringLiteral("job"), job.Id}, {QStringLiteral("worker"), worker}};
}
} // namespace

namespace KelOcrQueue {

std::optional<TOcrJob> claim(TKelConnection& connection, const QString& worker)
{
    QSqlQuery claimed = connection.run(QStringLiteral("ocr.claim"), {{QStringLiteral("worker"), worker}});
    if (!claimed.next())
        return std::nullopt;
    // Columns are read by position: id, file, page, attempts.
    return TOcrJob {claimed.value(0).toLongLong(), claimed.value(1).toLongLong(), claimed.value(2).toInt(),
                    claimed.value(3).toInt()};
}

bool finish(TKelConnection& connection, const TOcrJob& job, const QString& worker, const TOcrReading& page,
            int pageCount)
{
    TKelTransaction transaction(connection);
    // Any count other than one returns before commit is reached, so nothing this call writes is
    // committed.
    if (connection.run(QStringLiteral("ocr.finish_page"), ocrJobValues(job, worker)).numRowsAffected() != 1)
        return false;
    const QVariantMap where {{QStringLiteral("file"), job.File}, {QStringLiteral("page"), job.Page}};
    // The page's old text row goes first, so the insert below under a fresh key leaves one row per
    // file and page.
    connection.run(QStringLiteral("ocr.delete_page_text"), where);
    QVariantMap row = where;
    row.insert(QStringLiteral("id"), KelNextKey(connection));
    row.insert(QStringLiteral("text"), page.Text);
    // A page with no words stores a null string instead of an empty JSON document.
    row.insert(QStringLiteral("words"),
               page.Words.IsEmpty() ? QVariant(QMetaType::fromType<QString>())
                                    : QString::fromUtf8(page.Words.ToJson()));
    connection.run(QStringLiteral("ocr.insert_page_text"), row);
    // Only page 1 queues the rest: a pageCount of 4 queues pages 2, 3 and 4, and a pageCount of 1
    // queues none.
    if (job.Page == 1)
        for (int next = 2; next <= pageCount; ++next)
            connection.run(QStringLiteral("ocr.queue_page"),
                           {{QStringLiteral("file"), job.File}, {QStringLiteral("page"), next}});
    transaction.commit();
    return true;
}

void fail(TKelConnection& connection, const TOcrJob& job, const QString& worker, const QString& reason)
{
    QVariantMap values = ocrJobValues(job, worker);
    values.insert(QStringLiteral("reason"), reason);
    connection.run(QStringLiteral("ocr.fail_page"), values);
}

void releaseStale(TKelConnection& connection)
{
    connection.run(QStringLiteral("ocr.release_stale"),
                   {{QStringLiteral("reason"), QStringLiteral("توقف التعرف على الصفحة قبل أن يكتمل")}});
}

void queueEverything(TKelConnection& connection)
{
    TKelTransaction transaction(connection);
    connection.run(QStringLiteral("ocr.queue_all_again"));
    connection.run(QStringLiteral("ocr.queue_unqueued_pictures"));
    transaction.commit();
}

int remaining(TKelConnection& connection)
{
    QSqlQuery count = connection.run(QStringLiteral("ocr.remaining"));
    // No row counts as 0 pages left.
    return count.next() ? count.value(0).toInt() : 0;
}

} // namespace KelOcrQueue
