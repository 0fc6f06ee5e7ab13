#pragma once
// Appending pages to a multi-page TIFF file.

#include <QByteArray>

class QIODevice;

// Appends the pages of a TIFF file held in memory to the TIFF file in the stream:
// the new pages are written at the end, their offsets moved there, and the last
// directory of the stream pointed at them.  An empty stream simply receives the bytes.
// The stream must be open for reading and writing and allow seeking.
void AppendTiffPage(QIODevice& stream, const QByteArray& tiffBytes);
