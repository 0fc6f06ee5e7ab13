/*
 * Tool buttons that draw a dotted focus frame when their parent bar holds the focus, and that can
 * repeat while held.
 */
#include "framework/actions/KelBtnU.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

TKelNavButton::TKelNavButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setMinimumSize(23, 22);
}

void TKelNavButton::setRepeating(bool repeating)
{
    setAutoRepeat(repeating);
    setAutoRepeatDelay(400);
    setAutoRepeatInterval(100);
}

void TKelNavButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    // The frame shows the bar's focus, not the button's own, and is drawn over the style's normal
    // painting.
    if (!parentWidget() || !parentWidget()->hasFocus())
        return;
    // The bar has the focus: a dotted frame 3 pixels inside, shifted while pressed.
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // On a 23×22 button the frame is 17×16 at (3,3), and moves to (4,4) while pressed.
    focus.rect = rect().adjusted(3, 3, -3, -3).translated(isDown() ? QPoint(1, 1) : QPoint());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
