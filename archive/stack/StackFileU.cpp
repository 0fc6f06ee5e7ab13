/*
 * Reads a multi-page file into a TPageStack. The whole file is read into memory, and
 * TGraphicFormats::LoadPages decodes it page by page. Each page is made into a 1-bit sheet before
 * Append runs the blank test on it. A page that fails to convert is recorded as a message instead
 * of ending the read. The progress callback may stop the load after any page.
 */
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
    // The channel sum, from 0 to 765, is only used to tell which palette entry is the lighter one.
    return colour.rgbRed + colour.rgbGreen + colour.rgbBlue;
}

// Index 0 black and index 1 white, whatever palette the file gave its 1-bit pages.
void StackFileInConvention(FIBITMAP* bitmap)
{
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // When entry 0 is the brighter one, the pixels are inverted first, so the fixed
    // black-and-white palette set next leaves the picture looking the same.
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
    // The threshold at 128 makes a new bitmap; the source's resolution is then set on the new
    // graphic.
    TBitmapPtr sheet(FreeImage_Threshold(page->Bitmap(), 128));
    if (!sheet)
        throw EImagingError(QStringLiteral("Unable to make the page black and white"));
    SetBlackWhitePalette(sheet.get());
    auto result = std::make_unique<TDibGraphic>();
    result->AdoptBitmap(std::move(sheet));
    result->SetResolution(page->XDotsPerInch(), page->YDotsPerInch());
    return result;
}

// False when there is no page, or it cannot be made black and white.
bool StackFileAdd(TPageStack& stack, std::unique_ptr<TDibGraphic> page)
{
    if (!page)
        return false;
    try {
        stack.Append(StackFileSheet(std::move(page)));
        return true;
    } catch (const EImagingError&) {
        return false;
    }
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
    QStringList missing;
    formats.LoadPages(bytes, source, [&](int index, int count, TLoadedPage page) {
        if (!StackFileAdd(stack, std::move(page.Graphic)))
            missing << QStringLiteral("الصفحة %1 من الملف \"%2\" تالفة ولم تُضف")
                           .arg(index + 1)
                           .arg(QFileInfo(fileName).fileName());
        // False from the callback stops LoadPages; with no callback, every page is read.
        return !progress || progress(index + 1, count);
    });
    return missing;
}
