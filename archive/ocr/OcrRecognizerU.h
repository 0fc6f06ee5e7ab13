#pragma once
// Text recognition of one page with Tesseract: Arabic and English in one pass, the page segmented as a
// document, lines handed back in reading order (right to left text as it is read), and each word with
// its box on the page.
#include "base/KelErrorU.h"
#include "imaging/formats/PageWordsU.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// A recognition that cannot run: the engine or its language data is missing, or the page is unusable.
class EOcrError : public EKelError {
public:
    using EKelError::EKelError;
};

// The page as the engine gets it: 8-bit grey, no larger than an A3 sheet at 300 dpi (a larger scan
// is scaled down: more pixels only slow the engine), with the resolution that size stands for.
struct TOcrPage {
    QImage Image;
    int DotsPerInch = 300;
};
TOcrPage KelOcrPrepare(const QImage& page);
// The largest page recognised: A3 at 300 dpi, in either orientation.
inline constexpr QSize OcrMaxPageSize {3508, 4961};

// What was read on a page: its text, and its words where they stand on the page the engine saw (the
// page after KelOcrPrepare: its size is the words' page size).
struct TOcrReading {
    QString Text;
    TPageWords Words;
};

// What a worker reads a page with: Tesseract, or a stand-in where the workers themselves are tested.
class TOcrEngine {
public:
    virtual ~TOcrEngine() = default;
    // The page's text, lines separated by line feeds, and its words.
    virtual TOcrReading Recognize(const QImage& page) = 0;
};
using TOcrEngineMaker = std::function<std::unique_ptr<TOcrEngine>()>;

// One engine, made once and used for page after page by one thread at a time.
class TOcrRecognizer : public TOcrEngine {
public:
    TOcrRecognizer(); // throws EOcrError when the engine or the Arabic or English data cannot load
    ~TOcrRecognizer() override;
    TOcrRecognizer(const TOcrRecognizer&) = delete;
    TOcrRecognizer& operator=(const TOcrRecognizer&) = delete;

    TOcrReading Recognize(const QImage& page) override;

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};
