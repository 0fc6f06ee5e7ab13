#include "archive/ocr/OcrRecognizerU.h"

#include <QRegularExpression>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <cmath>

namespace {
constexpr double OcrDotsPerMetreAt300 = 300 / 0.0254;

// The resolution the page was scanned at, 300 where the file does not say.
double ocrSourceDotsPerInch(const QImage& page)
{
    const double dpi = page.dotsPerMeterX() * 0.0254;
    return dpi >= 70 && dpi <= 2400 ? dpi : 300;
}
// The engine marks the direction of runs (LRM, RLM, embeddings): invisible characters that would only
// stand between a searched word and its match.
QString ocrWithoutDirectionMarks(QString text)
{
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return text.remove(marks);
}

// The words of the engine's last recognition, in reading order, with their boxes.
TPageWords ocrWordsRead(tesseract::TessBaseAPI& api, QSize page)
{
    TPageWords words {page, {}};
    const std::unique_ptr<tesseract::ResultIterator> word(api.GetIterator());
    if (!word || word->Empty(tesseract::RIL_WORD))
        return words;
    do {
        const std::unique_ptr<char[]> text(word->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
        if (!text || !word->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
            continue;
        const QString read = ocrWithoutDirectionMarks(QString::fromUtf8(text.get())).trimmed();
        if (!read.isEmpty())
            words.Words.append({read, QRect(left, top, right - left, bottom - top)});
    } while (word->Next(tesseract::RIL_WORD));
    return words;
}
} // namespace

TOcrPage KelOcrPrepare(const QImage& page)
{
    if (page.isNull())
        throw EOcrError(QStringLiteral("الصفحة فارغة ولا يمكن التعرف على نصوصها"));
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    double dpi = ocrSourceDotsPerInch(page);
    const QSize limit = page.width() > page.height() ? OcrMaxPageSize.transposed() : OcrMaxPageSize;
    if (grey.width() > limit.width() || grey.height() > limit.height()) {
        const QSize before = grey.size();
        grey = grey.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        dpi = dpi * grey.width() / before.width();
    }
    grey.setDotsPerMeterX(qRound(dpi / 300 * OcrDotsPerMetreAt300));
    grey.setDotsPerMeterY(grey.dotsPerMeterX());
    return {grey, int(std::lround(dpi))};
}

TOcrRecognizer::TOcrRecognizer() : m_api(std::make_unique<tesseract::TessBaseAPI>())
{
    // The data Debian installs (tesseract-ocr-ara, tesseract-ocr-eng) in the engine's own folder.
    if (m_api->Init(nullptr, "ara+eng", tesseract::OEM_LSTM_ONLY) != 0)
        throw EOcrError(QStringLiteral("تعذر تشغيل محرك التعرف على النصوص: بيانات اللغة العربية أو الإنجليزية غير مثبتة"));
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
    // The engine writes its notes to standard error; the program reports failures itself.
    m_api->SetVariable("debug_file", "/dev/null");
}

TOcrRecognizer::~TOcrRecognizer()
{
    m_api->End();
}

TOcrReading TOcrRecognizer::Recognize(const QImage& page)
{
    // Debian's engine would read each page with a team of OpenMP threads of its own (four per network
    // layer, spinning between steps): the pool's size is the program's only parallelism, so that the
    // cores it leaves stay the person's.  A team of one on this thread; no other code here uses OpenMP.
    omp_set_max_active_levels(0);
    const TOcrPage ready = KelOcrPrepare(page);
    m_api->SetImage(ready.Image.constBits(), ready.Image.width(), ready.Image.height(), 1,
                    int(ready.Image.bytesPerLine()));
    m_api->SetSourceResolution(ready.DotsPerInch);
    const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    if (!text) {
        m_api->Clear();
        throw EOcrError(QStringLiteral("تعذر التعرف على نصوص الصفحة"));
    }
    TOcrReading reading {ocrWithoutDirectionMarks(QString::fromUtf8(text.get())).trimmed(),
                         ocrWordsRead(*m_api, ready.Image.size())};
    m_api->Clear();
    return reading;
}
