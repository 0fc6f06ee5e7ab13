#pragma once
// One recognition worker: claims a job, decodes its page (in the decoder process, as every stored
// picture is), recognises it and writes the text, or records why the page could not be read.
#include "archive/ocr/OcrQueueU.h"
#include "archive/ocr/OcrRecognizerU.h"

#include <QSize>

// A page above this is refused rather than scaled: its scan is not a document page.
inline constexpr QSize OcrLargestSourcePage {16000, 16000};

class TOcrWorker {
public:
    // `name` tells this worker's claims from every other's (of this client and of others).
    TOcrWorker(TKelConnection& connection, const QString& name,
               std::unique_ptr<TOcrEngine> engine = std::make_unique<TOcrRecognizer>());

    // Recognises the oldest waiting page; false when none waits.  A page that fails is recorded with
    // its reason and never ends the worker.
    bool RunOne();
    const QString& Name() const { return m_name; }

private:
    // What the page holds and the file's page count; throws with the reason the page cannot be read.
    TOcrReading Read(const TOcrJob& job, int& pageCount);

    TKelConnection& m_connection;
    QString m_name;
    std::unique_ptr<TOcrEngine> m_engine;
};
