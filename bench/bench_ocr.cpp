// Text recognition: accuracy and throughput.
// Pages are drawn here from a fixed Arabic text of more than 2,000 words (Noto Naskh Arabic, 12 pt,
// 300 dpi, thresholded to black and white; a second set with mild noise and a 1.5° skew).
// - cer_clean, cer_noisy: the character error rate after the search normalisation (goals: 5 % and 12 %).
// - pages_per_minute: the worker pool draining a queue of the clean pages in an SQLite archive, against
//   the `tesseract` command line on the same pages, one page at a time per worker
//   (pool_vs_command_line, goal at least 1.2x).
#include "archive/ocr/OcrRecognizerU.h"
#include "archive/ocr/OcrWorkerPoolU.h"
#include "bench/KelBenchDatabaseU.h"
#include "bench/KelBenchU.h"
#include "db/KelSchemaU.h"
#include "db/KelSearchTextU.h"
#include "db/KelSequencesU.h"
#include "tests/ocr/OcrTestPagesU.h"

#include <QApplication>
#include <QBuffer>
#include <QProcess>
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

double ocrPoolPagesPerMinute(const QList<QImage>& pages)
{
    const TKelBenchDatabase database {QString()};
    TKelConnection connection(QStringLiteral("bench-ocr"));
    connection.open(TKelServiceAddress::parse(database.service()), QString(), QString());
    TKelSchema::upgrade(connection);
    connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (1, 1, 'bench')"));
    for (const QImage& page : pages) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "PNG");
        connection.exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, NAME, FILE_MIME, "
                                       "FILE_EXT, BIN_ON_DB) VALUES (?, 1, 1, 'page.png', 'image/png', 'png', ?)"),
                        {KelNextKey(connection), png});
    }
    const double seconds = KelSeconds([&] {
        TOcrWorkerPool pool([&database](TKelConnection& worker) {
            worker.open(TKelServiceAddress::parse(database.service()), QString(), QString());
        });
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
} // namespace

int main(int argc, char** argv)
{
    KelOffscreenUnlessSet();
    QApplication app(argc, argv);
    return KelRunBench([] {
        const QStringList words = ocrBenchWords(2000);
        const QList<QStringList> texts = ocrBenchPages(KelOcrWrapWords(words, 2480 - 300));
        QList<QImage> clean, noisy;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            clean << KelOcrRenderLines(texts.at(i));
            noisy << KelOcrNoisy(clean.last(), 1.5, 0.002, quint32(i + 1));
        }
        KelPrintFigure(QStringLiteral("words"), words.size(), "", 0);
        KelPrintFigure(QStringLiteral("pages"), clean.size(), "", 0);
        TOcrRecognizer recognizer;
        KelPrintFigure(QStringLiteral("cer_clean"), ocrErrorRate(recognizer, clean, texts), "%", 2);
        KelPrintFigure(QStringLiteral("cer_noisy"), ocrErrorRate(recognizer, noisy, texts), "%", 2);
        const double pool = ocrPoolPagesPerMinute(clean);
        const double commandLine = ocrCommandLinePagesPerMinute(clean);
        KelPrintFigure(QStringLiteral("pool_pages_per_minute"), pool, "pages/min", 1);
        KelPrintFigure(QStringLiteral("command_line_pages_per_minute"), commandLine, "pages/min", 1);
        KelPrintFigure(QStringLiteral("pool_vs_command_line"), pool / commandLine, "x", 2);
    });
}
