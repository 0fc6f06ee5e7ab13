#include "archive/ocr/OcrWorkerPoolU.h"

#include "archive/ocr/OcrWorkerU.h"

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
        TOcrWorker worker(connection, name);
        if (index == 0)
            KelOcrQueue::releaseStale(connection);
        while (!m_stopping) {
            const bool worked = !m_paused && worker.RunOne();
            m_remaining = KelOcrQueue::remaining(connection);
            if (!worked && mode == TMode::UntilEmpty && !m_paused)
                break;
            WaitWhileIdle(!worked);
        }
        Stopped({});
    } catch (const EKelError& error) {
        Stopped(error.message());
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

void TOcrWorkerPool::Stopped(const QString& error)
{
    if (!error.isEmpty()) {
        std::lock_guard guard(m_lock);
        m_lastError = error;
    }
    --m_running;
}
