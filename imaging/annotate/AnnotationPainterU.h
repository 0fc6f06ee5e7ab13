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

// The page as it leaves the archive: every mark of `page` that hides content (KelConcealsContent) drawn
// in, shown or hidden on screen, and the page's other visible marks too when `withOtherMarks`.  Hiding
// marks are drawn last, so their pixels are their colour exactly whatever lies over them.  A page with
// nothing to draw comes back as it is; a black-and-white page with black boxes alone stays black and white.
QImage KelRedactedPage(const QImage& image, const TAnnotationMarks& marks, int page, bool withOtherMarks);
