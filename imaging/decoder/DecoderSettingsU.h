#pragma once
// The imaging limits read from the program's settings file.

#include <QSettings>

class TGraphicFormats;
class TImageDecoder;

// The decoder's limits as the program's settings file sets them, group "Imaging":
//   MaxPageWidth, MaxPageHeight      pixels of one page (20000 each)
//   MaxPageMegabytes                 decoded pixels of one page (1024)
//   DecoderMemoryMegabytes           data memory of the decoder process (3072)
//   DecoderTimeoutSeconds            how long one file may keep it busy (120)
// A key that is missing or not a positive whole number takes that default.
void KelReadImagingSettings(const QSettings& settings, TGraphicFormats& formats, TImageDecoder& decoder);
