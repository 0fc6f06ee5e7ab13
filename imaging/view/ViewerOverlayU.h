#pragma once
// What the viewer hands a layer laid over its picture: painting after the image, and the mouse and keys in
// annotation mode.
#include "imaging/view/ViewGeometryU.h"

class QKeyEvent;
class QMouseEvent;
class QPainter;

// A layer over TImageScrollBox (installed with SetOverlay).  Mouse positions are viewport points; the
// geometry maps them to image pixels.  A handler returns true when it used the event.
class TViewerOverlay {
public:
    virtual ~TViewerOverlay() = default;

    virtual void PaintOverlay(QPainter& painter, const TViewGeometry& geometry) = 0;
    virtual bool OverlayMousePress(QMouseEvent& event, const TViewGeometry& geometry) = 0;
    virtual bool OverlayMouseMove(QMouseEvent& event, const TViewGeometry& geometry) = 0;
    virtual bool OverlayMouseRelease(QMouseEvent& event, const TViewGeometry& geometry) = 0;
    virtual bool OverlayDoubleClick(QMouseEvent& event, const TViewGeometry& geometry) = 0;
    virtual bool OverlayKeyPress(QKeyEvent& event) = 0;
};
