/*
 * Reads the Imaging group of the settings into the page limits of the formats and into the
 * decoder's memory cap and reply timeout. Each value goes through one checked conversion that
 * falls back to a built-in default.
 */
#include "imaging/decoder/DecoderSettingsU.h"

#include "imaging/decoder/ImageDecoderU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <limits>

namespace {

constexpr qint64 Megabyte = qint64(1) << 20;
constexpr qint64 IntCeiling = std::numeric_limits<int>::max();
constexpr qint64 Int64Ceiling = std::numeric_limits<qint64>::max();

// The key's value times `unit` when it is a positive whole number and the product stays within
// `ceiling`; otherwise the fallback (already in units of one).
qint64 Setting(const QSettings& settings, const char* key, qint64 unit, qint64 ceiling, qint64 fallback)
{
    bool number = false;
    const qint64 value = settings.value(QStringLiteral("Imaging/") + QLatin1String(key)).toLongLong(&number);
    // Dividing the ceiling before multiplying keeps the product from overflowing. A timeout of 120
    // gives 120000 ms; 0, a negative number, text such as "1.5" and anything above 2147483 seconds
    // all give the fallback.
    return number && value > 0 && value <= ceiling / unit ? value * unit : fallback;
}

} // namespace

void KelReadImagingSettings(const QSettings& settings, TGraphicFormats& formats, TImageDecoder& decoder)
{
    const TImageLimits defaults;
    TImageLimits& limits = formats.Limits;
    limits.MaxWidth = int(Setting(settings, "MaxPageWidth", 1, IntCeiling, defaults.MaxWidth));
    limits.MaxHeight = int(Setting(settings, "MaxPageHeight", 1, IntCeiling, defaults.MaxHeight));
    limits.MaxPixelBytes = Setting(settings, "MaxPageMegabytes", Megabyte, Int64Ceiling, defaults.MaxPixelBytes);
    decoder.MemoryCap = Setting(settings, "DecoderMemoryMegabytes", Megabyte, Int64Ceiling, TImageDecoder::DefaultMemoryCap);
    decoder.ReplyTimeoutMs = int(Setting(settings, "DecoderTimeoutSeconds", 1000, IntCeiling, TImageDecoder::DefaultReplyTimeoutMs));
}
