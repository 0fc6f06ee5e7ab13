// libFuzzer target of the imaging kit: what the program's own process does with a
// file from outside.  The input's first byte chooses the name, stored type and hint
// the file arrives with; the rest is its content.  Each input is opened as a page
// (decoded by the decoder process) and taken as an existing TIFF to append a page to.
// Anything but a refusal through the kit's errors is a finding.
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/formats/TiffPagesU.h"

#include <QBuffer>
#include <array>
#include <cstdint>

namespace {

const std::array<TImageSource, 9> Arrivals{{
    {QStringLiteral("scan.tif"), QStringLiteral("image/tiff"), {}},
    {QStringLiteral("icon.ico"), QStringLiteral("image/x-icon"), {}},
    {QStringLiteral("page.bmp"), QStringLiteral("image/bmp"), {}},
    {QStringLiteral("page.gif"), QStringLiteral("image/gif"), {}},
    {QStringLiteral("page.png"), QStringLiteral("image/png"), {}},
    {QStringLiteral("page.jpg"), QStringLiteral("image/jpeg"), {}},
    {QStringLiteral("file.pdf"), QStringLiteral("application/pdf"), {}},
    {QStringLiteral("page.jp2"), QStringLiteral("image/jp2"), {}},
    // an archive row opened by the editor: read as JPEG first
    {QStringLiteral("stored.tif"), QStringLiteral("image/tiff"), QStringLiteral("JPG")},
}};

const QByteArray& SmallTiffPage()
{
    static const QByteArray page = [] {
        TTiffGraphic tiff;
        QImage white(16, 16, QImage::Format_Mono);
        white.fill(1);
        tiff.AssignImage(white);
        return tiff.SaveToBytes();
    }();
    return page;
}

void OpenAsPage(const QByteArray& content, const TImageSource& arrival)
{
    try {
        const auto page = TGraphicFormats::Instance().Load(content, arrival);
        (void)page->ToImage();  // what the viewer does with it
    } catch (const EImagingError&) {
    }
}

void AppendToIt(const QByteArray& content)
{
    QByteArray file = content;
    QBuffer stream(&file);
    stream.open(QIODevice::ReadWrite);
    try {
        AppendTiffPage(stream, SmallTiffPage());
    } catch (const EImagingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const TImageSource& arrival = Arrivals[data[0] % Arrivals.size()];
    const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    OpenAsPage(content, arrival);
    AppendToIt(content);
    return 0;
}
