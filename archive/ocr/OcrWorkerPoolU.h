#pragma once
// The program's recognition workers: at most one thread fewer than the processor's cores, each with
// its own database connection and its own engine (made once, used for every page), running at a
// lowered priority so that the person's own work comes first; paused and resumed on command.
#include "archive/ocr/OcrRecognizerU.h"
#include "db/KelConnectionU.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TOcrWorkerPool : public QObject {
    Q_OBJECT
public:
    // Opens a worker's own connection to the session's database.
    using TOpener = std::function<void(TKelConnection&)>;
    enum class TMode { Background, UntilEmpty };

    explicit TOcrWorkerPool(TOpener opener, int workers = DefaultWorkerCount(), QObject* parent = nullptr);
    ~TOcrWorkerPool() override; // stops the workers after the page each one is reading

    // Background workers look for new pages now and then until the pool ends; UntilEmpty ones end
    // as soon as nothing waits (the command line's drain).
    void Start(TMode mode);
    // What each worker reads its pages with (before Start); Tesseract unless told otherwise.
    void SetEngineMaker(TOcrEngineMaker maker) { m_engineMaker = std::move(maker); }
    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    // Every worker has ended (UntilEmpty: the queue is drained; or none could start).
    bool Finished() const { return m_running == 0; }
    // Pages waiting or being recognised, as a worker last counted them; -1 before the first count.
    int Remaining() const { return m_remaining; }
    // The last failure a worker met (it stopped, or a background one waits and tries again), or empty.
    QString LastError() const;
    int WorkerCount() const { return m_workerCount; }

    static int DefaultWorkerCount();
    // How long an idle background worker waits before it looks again.
    static constexpr int IdlePollMs = 5000;

private:
    void Work(int index, TMode mode);
    void WaitWhileIdle(bool idle);
    void Noted(const QString& error);
    void Stopped(const QString& error);

    TOpener m_opener;
    TOcrEngineMaker m_engineMaker = [] {
        return std::make_unique<TOcrRecognizer>();
    };
    int m_workerCount;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stopping {false};
    std::atomic<bool> m_paused {false};
    std::atomic<int> m_running {0};
    std::atomic<int> m_remaining {-1};
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    QString m_lastError;
};
