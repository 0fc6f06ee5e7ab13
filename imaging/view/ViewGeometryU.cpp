#include "imaging/view/ViewGeometryU.h"

#include <algorithm>
#include <cmath>

void TZoomRules::SetMaxZoom(double percent)
{
    m_max = std::clamp(percent, 100.0, 10000.0);
    Percent = std::min(Percent, m_max);
}

bool TZoomRules::SetPercent(double percent, bool imageIsEmpty)
{
    if (imageIsEmpty || percent <= 0.1)
        return false;
    Percent = Capped(percent);
    Mode = zmPercent;
    return true;
}

double TZoomRules::Capped(double percent) const
{
    return std::min(percent, m_max);
}

double TZoomRules::PercentFor(QSize image, QSize viewport, int verticalBar, int horizontalBar) const
{
    if (image.isEmpty() || viewport.isEmpty())
        return Percent;
    const double w = viewport.width();
    const double h = viewport.height();
    const double toWidth = w / image.width();
    const double toHeight = h / image.height();
    double scale = 1;
    switch (Mode) {
    case zmOriginalSize: scale = 1; break;
    case zmPercent: return Percent;
    case zmFullPage: scale = std::min({1.0, toWidth, toHeight}); break;  // shrinks, never enlarges
    case zmFitToPage: scale = std::min(toWidth, toHeight); break;
    case zmFitWidth:
        scale = toWidth;
        if (image.height() * scale > h)
            scale = std::max(1.0, w - verticalBar) / image.width();
        break;
    case zmFitHeight:
        scale = toHeight;
        if (image.width() * scale > w)
            scale = std::max(1.0, h - horizontalBar) / image.height();
        break;
    }
    return Capped(scale * 100);
}

TViewGeometry::TViewGeometry(QSize image, double percent, QSize viewport, QPoint scroll, bool centered)
    : m_factor(percent / 100),
      m_content(int(std::lround(image.width() * m_factor)), int(std::lround(image.height() * m_factor)))
{
    auto axis = [centered](int content, int room, int scrolled) {
        if (content < room)
            return centered ? (room - content) / 2.0 : 0.0;
        return -double(scrolled);
    };
    m_offset = QPointF(axis(m_content.width(), viewport.width(), scroll.x()), axis(m_content.height(), viewport.height(), scroll.y()));
}

QPointF TViewGeometry::ToImage(QPointF viewportPoint) const
{
    return (viewportPoint - m_offset) / m_factor;
}

QPointF TViewGeometry::ToViewport(QPointF imagePoint) const
{
    return imagePoint * m_factor + m_offset;
}

QRectF TViewGeometry::ToViewport(const QRectF& imageRect) const
{
    return QRectF(ToViewport(imageRect.topLeft()), ToViewport(imageRect.bottomRight()));
}

QRectF TViewGeometry::VisibleImageRect(QSize viewport) const
{
    const QRectF image(QPointF(0, 0), QSizeF(m_content) / m_factor);
    return QRectF(ToImage(QPointF(0, 0)), ToImage(QPointF(viewport.width(), viewport.height()))).intersected(image);
}
