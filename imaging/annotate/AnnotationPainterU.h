#pragma once
// Drawing annotation marks: over the viewer as an overlay that leaves the image alone, and into a copy of
// a page at 100 % to make them permanent.
#include "imaging/annotate/AnnotationMarksU.h"

#include <QPointF>

class QPainter;

// Draws the visible marks of `page` on a painter whose image is shown at `scale` (1 = 100 %) with its
// top-left corner at `origin` (the viewer's TViewGeometry gives both).  Texts run right to left.
void KelDrawMarks(QPainter& painter, const TAnnotationMarks& marks, int page, double scale, QPointF origin);

// The page with the visible marks of `page` drawn in at 100 %, as a 24-bit copy; `image` is unchanged.
// A filled, not highlighted rectangle makes its pixels its colour exactly (a black box: black).
QImage KelBurnMarks(const QImage& image, const TAnnotationMarks& marks, int page);
