#pragma once
// Reading a page of a file safely: the header checked against the page limits before decoding.

#include "imaging/formats/DibGraphicU.h"

#include <QStringList>
#include <memory>

class TGraphicFormats;

// The largest page the kit decodes; a file whose header declares more is refused
// before its pixels are read.
struct TImageLimits {
    int MaxWidth = 20000;
    int MaxHeight = 20000;
    qint64 MaxPixelBytes = qint64(1) << 30;

    bool Admit(const TImageHeader& header) const;
};

// One decoding job: the formats the content may be read as (registry keys, tried
// in this order), which image, the limits, and the file's name for messages.
struct TImageReadJob {
    QStringList Formats;
    int Index = 0;
    TImageLimits Limits;
    QString FileName;
    int RenderDotsPerInch = 0; // see TImageSource
};

struct TReadImage {
    QString Format;  // the registry key of the format that read it
    std::unique_ptr<TDibGraphic> Graphic;
};

// One page of a file read with others: the page, or why it was left out.
struct TLoadedPage {
    std::unique_ptr<TDibGraphic> Graphic; // null when the page was left out
    int Refusal = 0;                      // then the EImageRefused reason
};

// Decoding in the calling process.  Only the decoder process runs these on bytes
// from outside; both raise EImageRefused for damaged or oversized content.
TReadImage ReadImageHere(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job);
// The pages of one file decoded one after another in the calling process, the file
// opened once; each page checked and read as ReadImageHere reads it.  The bytes outlive this.
class TImagePagesHere {
public:
    // `openOnce` false: each page read as a single read of the bytes reads it.
    TImagePagesHere(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job,
                    bool openOnce = true);
    ~TImagePagesHere();
    TReadImage Read(int index);

private:
    void DrawAtJobResolution(TDibGraphic& graphic) const;

    const TGraphicFormats& m_formats;
    const TImageReadJob m_job;
    TReadImage m_reader;
    std::unique_ptr<TDibPages> m_pages;
};

int CountImagesHere(const TGraphicFormats& formats, const QByteArray& bytes, const TImageReadJob& job);
