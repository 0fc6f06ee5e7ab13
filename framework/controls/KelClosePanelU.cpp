/*
 * A frame with a grabber strip along one edge. `KelStripHitAt` decides whether a left press lands
 * on the close button, on the strip or elsewhere. The press handler records a close press or
 * starts moving the top-level window. The move and release handlers continue or end that move, and
 * a release after a close press emits `OnClose` and hides the frame. `setGrabberPlace` keeps the
 * child area clear of the strip, and `paintEvent` draws the close box, the icon and two grabber
 * lines.
 */
#include "framework/controls/KelClosePanelU.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
// `stripSize` is the strip's depth for margins and the icon. `hitSize` is the wider band that
// presses are tested against.
const int stripSize = 10;
const int hitSize = 15;
} // namespace

TKelStripHit KelStripHitAt(const QPoint& point, const QSize& size, TSMGrabberPlace place)
{
    // Example: size 200×100 with `gpTop`. Point (190,5) is a CloseButton because 190 > 185;
    // (100,5) is on the Strip; (100,20) is None because 20 ≥ 15.
    const bool horizontal = place == TSMGrabberPlace::gpTop || place == TSMGrabberPlace::gpBottom;
    if (horizontal ? point.y() >= hitSize : point.x() >= hitSize)
        return TKelStripHit::None;
    const bool onClose = horizontal ? point.x() > size.width() - hitSize : point.y() < hitSize;
    return onClose ? TKelStripHit::CloseButton : TKelStripHit::Strip;
}

TKelClosePanel::TKelClosePanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setGrabberPlace(TSMGrabberPlace::gpTop);
}

void TKelClosePanel::setGrabberPlace(TSMGrabberPlace place)
{
    // Example: `gpTop` gives a top margin of 11, which is the strip plus one pixel; vertical
    // places move that margin to the left.
    m_place = place;
    // Child controls are laid in the rest of the panel, one pixel in.
    if (horizontalStrip())
        setContentsMargins(1, stripSize + 1, 1, 1);
    else
        setContentsMargins(stripSize + 1, 1, 1, 1);
    update();
}

void TKelClosePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    switch (KelStripHitAt(event->position().toPoint(), size(), m_place)) {
    case TKelStripHit::CloseButton:
        m_closePressed = true;
        break;
    case TKelStripHit::Strip:
        Q_EMIT OnCaptionClick();
        if (Moveable) {
            m_dragging = true;
            // Offset of the cursor from the window's origin; `mouseMoveEvent` subtracts it so the
            // window keeps its place under the cursor.
            m_dragFrom = event->globalPosition().toPoint() - window()->pos();
        }
        break;
    case TKelStripHit::None:
        QFrame::mousePressEvent(event);
        break;
    }
}

void TKelClosePanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_dragFrom);
    QFrame::mouseMoveEvent(event);
}

void TKelClosePanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends a drag. `OnClose` fires only when the press began on the close button,
    // wherever the release lands.
    m_dragging = false;
    if (m_closePressed && event->button() == Qt::LeftButton) {
        m_closePressed = false;
        Q_EMIT OnClose();
        hide();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void TKelClosePanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Close box side, 10 pixels with the default `GrabberSize`. It sits top-right on a horizontal
    // strip and top-left on a vertical one.
    const int button = GrabberSize - 2;
    const bool horizontal = horizontalStrip();
    const QRect close = horizontal ? QRect(width() - button - 1, 0, button, button) : QRect(0, 1, button, button);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = close;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    painter.drawLine(close.topLeft() + QPoint(3, 3), close.bottomRight() - QPoint(3, 3));
    painter.drawLine(close.topRight() + QPoint(-3, 3), close.bottomLeft() + QPoint(3, -3));
    // An icon takes the first `stripSize` pixels, so the grabber lines start after it.
    int start = 2;
    if (!Icon.isNull()) {
        Icon.paint(&painter, horizontal ? QRect(0, 0, stripSize, stripSize) : QRect(0, height() - stripSize, stripSize, stripSize));
        start += stripSize;
    }
    // Two raised grabber lines along the rest of the strip.
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    for (int line = 0; line < 2; ++line) {
        // Lines at 3 and 6, each a light line with a dark one a pixel beyond it, which gives the
        // raised look.
        const int at = 3 + line * 3;
        if (horizontal) {
            painter.setPen(light);
            painter.drawLine(start, at, width() - button - 4, at);
            painter.setPen(dark);
            painter.drawLine(start, at + 1, width() - button - 4, at + 1);
        } else {
            painter.setPen(light);
            painter.drawLine(at, button + 4, at, height() - start);
            painter.setPen(dark);
            painter.drawLine(at + 1, button + 4, at + 1, height() - start);
        }
    }
}
