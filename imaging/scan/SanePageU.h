#pragma once
// Scanned frames made into pages of the pixel type the caller asked for.

#include "imaging/formats/DibGraphicU.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <sane/sane.h>

// Pixel types a caller asks the scanner for.
enum TScanPixelType {
    sptBlackWhite = 0,  // 1 bit
    sptGray4 = 1,
    sptGray8 = 2,
    sptPalette4 = 3,
    sptPalette8 = 4,
    sptRgb24 = 5,
};

// The device mode and bit depth nearest to a pixel type among what the device offers.
struct TSaneModeChoice {
    QString Mode;
    int Depth = 8;  // 0: leave the device's depth alone
};
TSaneModeChoice ChooseSaneMode(int pixelType, const QStringList& modes, const QList<int>& depths);

// One frame as the device sent it.
struct TSaneFrame {
    SANE_Parameters Parameters{};
    QByteArray Data;
};

// The frame as an image: rows bottom-up, 1-bit pages with set bits white (SANE sends
// set bits black), colour in FreeImage's byte order.
TDibGraphic PageFromSaneFrame(const TSaneFrame& frame);

// Converts a page to the pixel type asked for where the device could not give it.
void ConformToPixelType(TDibGraphic& page, int pixelType);
