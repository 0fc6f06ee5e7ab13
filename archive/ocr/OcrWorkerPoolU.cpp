#include "archive/ocr/OcrWorkerPoolU.h"

#include "archive/ocr/OcrWorkerU.h"
#include "imaging/decoder/ImageDecoderU.h"

#include <QThread>
#include <QUuid>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// Linux gives each thread its own nice value: the workers yield to the program's own threads.
void ocrLowerThisThreadsPriority()
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}
} // namespace

TOcrWorkerPool::TOcrWorkerPool(TOpener opener, int workers, QObject* parent)
    : QObject(parent), m_opener(std::move(opener)), m_workerCount(std::max(1, workers))
{
}

TOcrWorkerPool::~TOcrWorkerPool()
{
    m_stopping = true;
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

int TOcrWorkerPool::DefaultWorkerCount()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

void TOcrWorkerPool::Start(TMode mode)
{
    // The decoder process starts at this thread's priority, not the workers' lowered one.  One that
    // cannot start is each page's failure, recorded with it.
    try {
        TImageDecoder::Instance().EnsureRunning();
    } catch (const EKelError&) {
    }
    m_running = m_workerCount;
    for (int i = 0; i < m_workerCount; ++i)
        m_threads.emplace_back([this, i, mode] { Work(i, mode); });
}

void TOcrWorkerPool::SetPaused(bool paused)
{
    m_paused = paused;
    m_wake.notify_all();
}

QString TOcrWorkerPool::LastError() const
{
    std::lock_guard guard(m_lock);
    return m_lastError;
}

void TOcrWorkerPool::Work(int index, TMode mode)
{
    ocrLowerThisThreadsPriority();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        TKelConnection connection(QStringLiteral("ocr-%1-%2").arg(index).arg(name));
        m_opener(connection);
        TOcrWorker worker(connection, name, m_engineMaker());
        if (index == 0)
            KelOcrQueue::releaseStale(connection);
        while (!m_stopping) {
            bool worked = false;
            try {
                // Counted before the claim, so that the page being read is still counted while it is.
                m_remaining = KelOcrQueue::remaining(connection);
                worked = !m_paused && worker.RunOne();
            } catch (const EKelError& error) {
                // A background worker outlives a database that was away for a while; the drain ends.
                if (mode == TMode::UntilEmpty)
                    throw;
                Noted(error.message());
            }
            if (!worked && mode == TMode::UntilEmpty && !m_paused)
                break;
            WaitWhileIdle(!worked);
        }
        Stopped({});
    } catch (const EKelError& error) {
        Stopped(error.message());
    } catch (const std::exception& error) {
        Stopped(QString::fromLocal8Bit(error.what()));
    }
}

void TOcrWorkerPool::WaitWhileIdle(bool idle)
{
    std::unique_lock guard(m_lock);
    if (m_paused)
        m_wake.wait_for(guard, std::chrono::milliseconds(IdlePollMs), [this] { return m_stopping || !m_paused; });
    else if (idle)
        m_wake.wait_for(guard, std::chrono::milliseconds(IdlePollMs), [this] { return m_stopping.load(); });
}

void TOcrWorkerPool::Noted(const QString& error)
{
    std::lock_guard guard(m_lock);
    m_lastError = error;
}

void TOcrWorkerPool::Stopped(const QString& error)
{
    if (!error.isEmpty())
        Noted(error);
    --m_running;
}
