#pragma once
// The blank-page test of scanned black-and-white pages.

#include <QtGlobal>

class TDibGraphic;

// Counters of the blank-page test over a black-and-white page.  Only the whole
// bytes of each row are examined (width div 8 of them); the counters are 32 bits
// wide and wrap as such.
struct TPageStatistics {
    quint32 A0 = 0;  // bytes equal to 0 plus bits equal to 0
    quint32 A1 = 0;  // bytes equal to 1
    quint32 B0 = 0;  // bytes equal to 0
    quint32 B1 = 0;  // bytes equal to 1 plus bits equal to 1
    quint32 Peak = 0;
};

// Rows of a 1-bit image, `stride` bytes apart.
TPageStatistics ComputePageStatistics(const uchar* firstRow, int width, int height, qsizetype stride);
// Any image; only 1-bit images count, others leave every counter at 0.
TPageStatistics ComputePageStatistics(const TDibGraphic& page);

// Blank when the one bits lead and 1000 x B0 / B1 rounds (half to even) to 0.
bool IsBlankPage(const TPageStatistics& statistics);
