#pragma once
// Contents for the sample archive, made by the program: pages that look
// scanned (1-bit TIFF with CCITT Group 4), photos (JPEG), diagrams (PNG), a
// PDF, a text file and the small bitmap of a picture annotation.  The same
// seed always gives the same bytes.
#include <QByteArray>
#include <QString>

namespace KelSampleFiles {
// An A4 page at 200 dpi: lines of "words" with a slight skew and speckles.
QByteArray scannedPageTiff(int seed);
QByteArray photoJpeg(int seed);
QByteArray diagramPng(int seed);
// A one-page PDF carrying `title` (ASCII) and a frame.
QByteArray pdf(const QString& title);
QByteArray textFile(const QString& title);
// A Windows bitmap stream, as picture annotations store their picture.
QByteArray stampBitmap();
} // namespace KelSampleFiles
