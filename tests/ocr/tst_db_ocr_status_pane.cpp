// The status bar's pane of text recognition over a running pool: it shows the pages left, its command
// pauses the workers (the page in hand ends, the others stay queued) and resumes them until the queue
// is empty; the decoder process the workers use keeps the window's priority.  The workers read with a
// stand-in engine that holds a page until the test lets it go, so nothing here depends on how fast a
// page is read.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "archive/ocr/OcrStatusPaneU.h"
#include "archive/ocr/OcrWorkerPoolU.h"
#include "db/KelSequencesU.h"
#include "imaging/decoder/ImageDecoderU.h"

#include <QBuffer>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include <condition_variable>
#include <mutex>

#include <sys/resource.h>

namespace {
// Holds every page a worker reads until the test opens it; counts the pages the workers began.
class TOcrPaneGate {
public:
    void Open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    int Begun() const
    {
        std::lock_guard guard(m_lock);
        return m_begun;
    }
    void PassThrough()
    {
        std::unique_lock guard(m_lock);
        ++m_begun;
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_begun = 0;
};

class TOcrPaneGatedEngine : public TOcrEngine {
public:
    explicit TOcrPaneGatedEngine(std::shared_ptr<TOcrPaneGate> gate) : m_gate(std::move(gate)) {}
    TOcrReading Recognize(const QImage&) override
    {
        m_gate->PassThrough();
        return {QStringLiteral("نص الصفحة"), {}};
    }

private:
    std::shared_ptr<TOcrPaneGate> m_gate;
};

// One background worker reading through the gate, and the pane on it.  The gate opens on the way out
// so that a worker held by a failed test can end.
struct TOcrPaneRig {
    std::shared_ptr<TOcrPaneGate> gate = std::make_shared<TOcrPaneGate>();
    std::unique_ptr<TOcrWorkerPool> pool;
    std::unique_ptr<TOcrStatusPane> pane;

    explicit TOcrPaneRig(const TKelTestDatabase& database)
    {
        pool =
            std::make_unique<TOcrWorkerPool>([&database](TKelConnection& worker) { database.open(worker, false); }, 1);
        pool->SetEngineMaker([gate = gate] { return std::make_unique<TOcrPaneGatedEngine>(gate); });
        pane = std::make_unique<TOcrStatusPane>(*pool);
        pane->show();
        pool->Start(TOcrWorkerPool::TMode::Background);
    }
    ~TOcrPaneRig()
    {
        gate->Open();
        pane.reset();
        pool.reset();
    }
};

QByteArray ocrPaneBlankPicture()
{
    QImage page(40, 40, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestOcrStatusPane : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    // Generous: a page still goes through the decoder process, on a machine that may be busy.
    static constexpr int Patience = 60000;

    TKelConnection& db() { return *m_connection; }

    // Stored pictures: each queues its page on arrival.
    void addPictures(int count)
    {
        const QByteArray picture = ocrPaneBlankPicture();
        for (int i = 0; i < count; ++i)
            db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, "
                                     "FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (?, 1001, 2000, 0, ?, 1, "
                                     "'image/png', 'png', ?)"),
                      {KelNextKey(db()), QStringLiteral("صفحة %1.png").arg(i + 1), picture});
    }

    // The jobs in each state: waiting, being read, done.
    QList<int> jobsByState()
    {
        QList<int> counts;
        for (int state = 0; state < 3; ++state)
            counts << KelScalar(db(), QStringLiteral("SELECT count(*) FROM {archive}.OCR_QUEUE WHERE STATE = ?"),
                                {state})
                          .toInt();
        return counts;
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("ocr-status-pane")))
            return;
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, NULL, 'مراسلات')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'رسالة')"));
    }
    void cleanup() { CloseDatabase(); }

    void paneCountsPausesAndResumes()
    {
        addPictures(3);
        TOcrPaneRig rig(*m_db);
        QLabel& remaining = *rig.pane->Remaining;
        QToolButton& command = *rig.pane->Pause;
        QCOMPARE(command.text(), QStringLiteral("إيقاف التعرف مؤقتاً"));

        // The page being read still counts.
        QTRY_COMPARE_WITH_TIMEOUT(rig.gate->Begun(), 1, Patience);
        QTRY_COMPARE_WITH_TIMEOUT(remaining.text(), QStringLiteral("التعرف على النصوص: 3 صفحة متبقية"), Patience);

        // Paused while a page is read: that page ends, no other is taken.
        command.click();
        QVERIFY(rig.pool->Paused());
        QCOMPARE(command.text(), QStringLiteral("استئناف التعرف"));
        rig.gate->Open();
        QTRY_COMPARE_WITH_TIMEOUT(remaining.text(), QStringLiteral("التعرف على النصوص: 2 صفحة متبقية"), Patience);
        QCOMPARE(jobsByState(), (QList<int> {2, 0, 1}));
        QCOMPARE(rig.gate->Begun(), 1);

        command.click();
        QVERIFY(!rig.pool->Paused());
        QCOMPARE(command.text(), QStringLiteral("إيقاف التعرف مؤقتاً"));
        QTRY_COMPARE_WITH_TIMEOUT(remaining.text(), QStringLiteral("التعرف على النصوص: 0 صفحة متبقية"), Patience);
        QCOMPARE(jobsByState(), (QList<int> {0, 0, 3}));
        QCOMPARE(rig.gate->Begun(), 3);
    }

    // The workers read at a lowered priority; the decoder process they share with the window does not.
    void decoderKeepsTheWindowsPriority()
    {
        addPictures(1);
        TOcrPaneRig rig(*m_db);
        rig.gate->Open();
        QTRY_COMPARE_WITH_TIMEOUT(rig.pane->Remaining->text(), QStringLiteral("التعرف على النصوص: 0 صفحة متبقية"),
                                  Patience);
        QCOMPARE(getpriority(PRIO_PROCESS, id_t(TImageDecoder::Instance().ProcessId())), getpriority(PRIO_PROCESS, 0));
    }
};

KEL_TEST_MAIN(TestOcrStatusPane)
#include "tst_db_ocr_status_pane.moc"
