#pragma once
// The viewer's zoom rules, apart from any widget.

#include <QPointF>
#include <QRectF>
#include <QSize>

enum TZoomMode { zmOriginalSize, zmFullPage, zmFitWidth, zmFitHeight, zmPercent, zmFitToPage };

// The zoom rules of the viewer, apart from any widget.
class TZoomRules {
public:
    static constexpr double DefaultMaxZoom = 1000;

    TZoomMode Mode = zmFitWidth;
    double Percent = 100;  // the zoom in effect

    double MaxZoom() const { return m_max; }
    void SetMaxZoom(double percent);  // kept within 100..10000; a larger zoom is cut to it
    // A chosen percentage: ignored for an empty image or a value of 0.1 or less, capped by
    // the maximum, and switches to zmPercent.  True when it was taken.
    bool SetPercent(double percent, bool imageIsEmpty);

    // The percentage the mode gives for an image in a viewport.  A scroll bar that appears
    // when the picture overflows takes its extent from the other side (0 when bars never show).
    double PercentFor(QSize image, QSize viewport, int verticalBar, int horizontalBar) const;

private:
    double Capped(double percent) const;
    double m_max = DefaultMaxZoom;
};

// Where the picture lies in the viewport at a zoom and scroll position.
class TViewGeometry {
public:
    TViewGeometry(QSize image, double percent, QSize viewport, QPoint scroll, bool centered);

    QSize ContentSize() const { return m_content; }
    QPointF Origin() const { return m_offset; }  // viewport position of the image's top-left corner
    double Scale() const { return m_factor; }
    QPointF ToImage(QPointF viewportPoint) const;
    QPointF ToViewport(QPointF imagePoint) const;
    QRectF ToViewport(const QRectF& imageRect) const;
    QRectF VisibleImageRect(QSize viewport) const;

private:
    double m_factor;
    QSize m_content;
    QPointF m_offset;
};
