// Text recognition: accuracy and throughput.
// Pages are drawn here from a fixed Arabic text of more than 2,000 words (Noto Naskh Arabic, 12 pt,
// 300 dpi, thresholded to black and white; a second set with mild noise and a 1.5° skew).
// - cer_clean, cer_noisy: the character error rate after the search normalisation (goals: 5 % and 12 %).
// - pages_per_minute: the worker pool draining a queue of the clean pages in an SQLite archive, against
//   the `tesseract` command line on the same pages, one page at a time per worker
//   (pool_vs_command_line, goal at least 1.2x).
// - switch_during_ocr: the workspace's project switch in a generated project while the pool reads
//   pages, against the same switch while the pool is paused with no page in hand, in one embedded
//   archive (switch_during_ocr_ratio, goal at most 1.3x).
// Usage: bench_ocr [figures=accuracy,throughput,switch] [pairs=7] [documents=2000]
#include "archive/ocr/OcrRecognizerU.h"
#include "archive/ocr/OcrWorkerPoolU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchProgramU.h"
#include "bench/KelBenchSwitchU.h"
#include "bench/KelBenchU.h"
#include "core/kelDbU.h"
#include "db/KelSchemaU.h"
#include "db/KelSearchTextU.h"
#include "db/KelSequencesU.h"
#include "tests/ocr/OcrTestPagesU.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

namespace {
// A fixed text: these sentences in a fixed order, again and again, until it has enough words.
const char* const OcrBenchSentences[] = {
    "تتشرف إدارة الأرشيف الوطني بإحاطتكم علماً بأن الوثائق المطلوبة قد تم تصنيفها وحفظها في المستودع الرئيسي",
    "يرجى من جميع الموظفين مراجعة قسم الموارد البشرية لاستكمال ملفاتهم الشخصية قبل نهاية الشهر الجاري",
    "اجتمعت اللجنة الفنية يوم الأحد الماضي وناقشت خطة العمل المقترحة للعام القادم وأوصت باعتمادها",
    "بناءً على الطلب المقدم من مدير المشتريات فقد تمت الموافقة على شراء أجهزة الحاسوب الجديدة",
    "نفيدكم بأن العقد الموقع مع الشركة المنفذة للمشروع ينتهي في الثلاثين من شهر يونيو",
    "تعلن الإدارة العامة عن حاجتها إلى موظفين من ذوي الخبرة في مجال حفظ المستندات وإدارتها",
    "تم استلام الرسالة الواردة من وزارة المالية بشأن الميزانية التشغيلية وإحالتها إلى الجهة المختصة",
    "نأمل التكرم بالاطلاع على التقرير المرفق والتوجيه بما ترونه مناسباً في هذا الشأن",
    "يعقد الاجتماع الدوري لمجلس الإدارة في قاعة المؤتمرات الكبرى في تمام الساعة العاشرة صباحاً",
    "صدر القرار الإداري بتكليف رئيس قسم المحفوظات بمهام مدير الإدارة خلال فترة غيابه",
    "تقرر صرف مكافأة تشجيعية للعاملين المتميزين تقديراً لجهودهم المبذولة خلال العام الماضي",
    "يحظر إخراج أي وثيقة أصلية من مبنى الأرشيف إلا بموافقة خطية مسبقة من المدير العام",
};

QStringList ocrBenchWords(int atLeast)
{
    QStringList words;
    for (int i = 0; words.size() < atLeast; ++i)
        words += QString::fromUtf8(OcrBenchSentences[(i * 5) % std::size(OcrBenchSentences)]).split(QLatin1Char(' '));
    return words;
}

// The lines cut into A4 pages of 300 dpi.
QList<QStringList> ocrBenchPages(const QStringList& lines)
{
    const int lineHeight = QFontMetrics(KelOcrTestFont()).lineSpacing() * 3 / 2;
    const int perPage = (3508 - 300) / lineHeight;
    QList<QStringList> pages;
    for (qsizetype i = 0; i < lines.size(); i += perPage)
        pages << lines.mid(i, perPage);
    return pages;
}

QString ocrComparable(const QString& text)
{
    return KelSearchText(text).simplified();
}

int ocrEditDistance(const QString& a, const QString& b)
{
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The character error rate over the pages, in per cent.
double ocrErrorRate(TOcrRecognizer& recognizer, const QList<QImage>& pages, const QList<QStringList>& texts)
{
    qint64 errors = 0, characters = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString expected = ocrComparable(texts.at(i).join(QLatin1Char(' ')));
        errors += ocrEditDistance(expected, ocrComparable(recognizer.Recognize(pages.at(i)).Text));
        characters += expected.size();
    }
    return 100.0 * double(errors) / double(characters);
}

// The pages stored as pictures of one document: each is queued on arrival.
void ocrStorePages(TKelConnection& connection, const QList<QImage>& pages)
{
    const qlonglong document = KelNextKey(connection);
    connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (?, 1, 'bench')"),
                    {document});
    for (const QImage& page : pages) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "PNG");
        connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, NAME, FILE_MIME, "
                                       "FILE_EXT, BIN_ON_DB) VALUES (?, 1, ?, 'page.png', 'image/png', 'png', ?)"),
                        {KelNextKey(connection), document, png});
    }
}

TOcrWorkerPool::TOpener ocrBenchOpener(const TKelBenchDatabase& database)
{
    return [&database](TKelConnection& worker) {
        worker.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    };
}

double ocrPoolPagesPerMinute(const QList<QImage>& pages)
{
    const TKelBenchDatabase database {QString()};
    TKelConnection connection(QStringLiteral("bench-ocr"));
    connection.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(connection);
    ocrStorePages(connection, pages);
    const double seconds = KelSeconds([&] {
        TOcrWorkerPool pool(ocrBenchOpener(database));
        pool.Start(TOcrWorkerPool::TMode::UntilEmpty);
        while (!pool.Finished())
            QThread::msleep(50);
    });
    return pages.size() * 60.0 / seconds;
}

// The command line on the same pages, as many at a time as the pool has workers.
double ocrCommandLinePagesPerMinute(const QList<QImage>& pages)
{
    QTemporaryDir dir;
    QStringList files;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        files << dir.filePath(QStringLiteral("page%1.png").arg(i));
        pages.at(i).save(files.last(), "PNG");
    }
    const int parallel = TOcrWorkerPool::DefaultWorkerCount();
    const double seconds = KelSeconds([&] {
        for (qsizetype i = 0; i < files.size(); i += parallel) {
            std::vector<std::unique_ptr<QProcess>> running;
            for (qsizetype k = i; k < std::min(files.size(), i + parallel); ++k) {
                running.push_back(std::make_unique<QProcess>());
                running.back()->start(QStringLiteral("tesseract"),
                                      {files.at(k), QStringLiteral("stdout"), QStringLiteral("-l"),
                                       QStringLiteral("ara+eng"), QStringLiteral("--psm"), QStringLiteral("3")});
            }
            for (const auto& process : running)
                if (!process->waitForFinished(-1) || process->exitCode() != 0)
                    throw EKelError(QStringLiteral("tesseract failed: ") + process->readAllStandardError());
        }
    });
    return pages.size() * 60.0 / seconds;
}

// Pages being read: each worker holds one while recognising; none once a paused pool's pages ended.
int ocrPagesInHand(TKelConnection& connection)
{
    QSqlQuery working = connection.exec(QStringLiteral("SELECT count(*) FROM {archive}.OCR_QUEUE WHERE STATE = 1"));
    return working.next() ? working.value(0).toInt() : 0;
}

// One side of a pair is the median of this many switches: a switch takes milliseconds, a page many
// seconds, and on a busy machine a single switch may lose a time slice to another program.
constexpr int OcrSwitchesPerSide = 9;
constexpr int OcrPageDecodedAfterMs = 1000;

// Threads of this process at a lowered priority: the workers, and the threads the engine made of
// its own (a thread inherits the priority of the one that makes it).
int ocrLoweredThreads()
{
    int lowered = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // it ended meanwhile
        const QByteArray line = stat.readAll();
        // The fields after the name in parentheses, from the third (the state) on; the nice value is the 19th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16 && fields.at(16).toInt() > 0)
            ++lowered;
    }
    return lowered;
}

void ocrSwitchDuringRecognition(const QImage& page, int pairs, int documents)
{
    const TKelBenchDatabase database {QString()};
    TKelApp app;
    KelBenchConnectApp(app, database);
    TKelConnection& db = app.DB->Connection;
    const qlonglong project = KelBenchProject(db, documents);
    TKelBenchSwitch workspace(db);
    workspace.Check(project, documents);
    // The generated files are a few bytes named as pictures, not pages to read.
    db.exec(QStringLiteral("DELETE FROM {archive}.OCR_QUEUE"));
    TOcrWorkerPool pool(ocrBenchOpener(database));
    // Every pair takes at most a page a worker (the page in hand ends before a pause holds): more
    // pages than that, so that recognition runs throughout.
    ocrStorePages(db, QList<QImage>((pairs + 4) * pool.WorkerCount(), page));
    pool.SetPaused(true);
    pool.Start(TOcrWorkerPool::TMode::Background);
    const auto switches = [&](bool recognising) {
        pool.SetPaused(!recognising);
        while (ocrPagesInHand(db) != (recognising ? pool.WorkerCount() : 0))
            QThread::msleep(20);
        // A claimed page is first decoded (a fraction of a second, in the decoder process at the
        // program's own priority), then read by the engine for many seconds: the switches fall in the
        // reading, where nearly all of a page's time goes.
        if (recognising)
            QThread::msleep(OcrPageDecodedAfterMs);
        std::vector<double> seconds;
        for (int i = 0; i < OcrSwitchesPerSide; ++i)
            seconds.push_back(workspace.Switch(project));
        return KelMedian(seconds);
    };
    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return switches(false); }, [&] { return switches(true); });
    if (!pool.LastError().isEmpty())
        throw EKelError(pool.LastError());
    // OpenMP keeps a team it once made: counted after the reading.
    KelPrintFigure(QStringLiteral("engine_threads_beside_workers"), ocrLoweredThreads() - pool.WorkerCount(), "", 0);
    KelPrintFigure(QStringLiteral("switch_idle"), timing.medianBaseline() * 1e3, "ms");
    KelPrintFigure(QStringLiteral("switch_during_ocr"), timing.medianCandidate() * 1e3, "ms");
    KelPrintRatio(QStringLiteral("switch_during_ocr_ratio"), timing.timeRatio());
}
} // namespace

KEL_BENCH_MAIN(argc, argv)
{
    KelOffscreenUnlessSet();
    QApplication app(argc, argv);
    const TKelBenchLoad load;
    const QStringList figures =
        QString::fromLocal8Bit(argc > 1 ? argv[1] : "accuracy,throughput,switch").split(QLatin1Char(','));
    const int pairs = argc > 2 ? std::atoi(argv[2]) : KelMinimumPairs;
    const int documents = argc > 3 ? std::atoi(argv[3]) : 2000;
    return KelRunBench([&] {
        const QStringList words = ocrBenchWords(2000);
        const QList<QStringList> texts = ocrBenchPages(KelOcrWrapWords(words, 2480 - 300));
        QList<QImage> clean, noisy;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            clean << KelOcrRenderLines(texts.at(i));
            noisy << KelOcrNoisy(clean.last(), 1.5, 0.002, quint32(i + 1));
        }
        KelPrintFigure(QStringLiteral("words"), words.size(), "", 0);
        KelPrintFigure(QStringLiteral("pages"), clean.size(), "", 0);
        if (figures.contains(QStringLiteral("accuracy"))) {
            TOcrRecognizer recognizer;
            KelPrintFigure(QStringLiteral("cer_clean"), ocrErrorRate(recognizer, clean, texts), "%", 2);
            KelPrintFigure(QStringLiteral("cer_noisy"), ocrErrorRate(recognizer, noisy, texts), "%", 2);
        }
        if (figures.contains(QStringLiteral("throughput"))) {
            const double pool = ocrPoolPagesPerMinute(clean);
            const double commandLine = ocrCommandLinePagesPerMinute(clean);
            KelPrintFigure(QStringLiteral("pool_pages_per_minute"), pool, "pages/min", 1);
            KelPrintFigure(QStringLiteral("command_line_pages_per_minute"), commandLine, "pages/min", 1);
            KelPrintFigure(QStringLiteral("pool_vs_command_line"), pool / commandLine, "x", 2);
        }
        if (figures.contains(QStringLiteral("switch")))
            ocrSwitchDuringRecognition(clean.first(), pairs, documents);
    });
}
