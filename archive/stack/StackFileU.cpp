#include "archive/stack/StackFileU.h"

#include "archive/stack/PageStackU.h"
#include "base/KelErrorU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"

#include <QFile>
#include <QFileInfo>

namespace {

int StackFileBrightness(const RGBQUAD& colour)
{
    return colour.rgbRed + colour.rgbGreen + colour.rgbBlue;
}

// Index 0 black and index 1 white, whatever palette the file gave its 1-bit pages.
void StackFileInConvention(FIBITMAP* bitmap)
{
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (StackFileBrightness(palette[0]) > StackFileBrightness(palette[1]))
        FreeImage_Invert(bitmap);
    SetBlackWhitePalette(bitmap);
}

std::unique_ptr<TDibGraphic> StackFileSheet(std::unique_ptr<TDibGraphic> page)
{
    if (page->BitsPerPixel() == 1) {
        StackFileInConvention(page->Bitmap());
        return page;
    }
    TBitmapPtr sheet(FreeImage_Threshold(page->Bitmap(), 128));
    if (!sheet)
        throw EImagingError(QStringLiteral("Unable to make the page black and white"));
    SetBlackWhitePalette(sheet.get());
    auto result = std::make_unique<TDibGraphic>();
    result->AdoptBitmap(std::move(sheet));
    result->SetResolution(page->XDotsPerInch(), page->YDotsPerInch());
    return result;
}

QByteArray StackFileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EKelError(
            QStringLiteral("تعذر فتح الملف \"%1\": %2").arg(QFileInfo(fileName).fileName(), file.errorString()));
    return file.readAll();
}

} // namespace

QStringList KelReadStackFile(const QString& fileName, TPageStack& stack,
                             const std::function<bool(int done, int total)>& progress)
{
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    const QByteArray bytes = StackFileBytes(fileName);
    TImageSource source {fileName, {}, {}};
    source.RenderDotsPerInch = StackDotsPerInch;
    const int count = formats.ImageCount(bytes, source);
    QStringList missing;
    for (int index = 0; index < count; ++index) {
        try {
            stack.Append(StackFileSheet(formats.Load(bytes, source, index)));
        } catch (const EImagingError&) {
            missing << QStringLiteral("الصفحة %1 من الملف \"%2\" تالفة ولم تُضف")
                           .arg(index + 1)
                           .arg(QFileInfo(fileName).fileName());
        }
        if (progress && !progress(index + 1, count))
            break;
    }
    return missing;
}
