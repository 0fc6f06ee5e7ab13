/*
 * Shows a label that switches between PassiveFont and LinkFont, adding blue text whenever it shows
 * the link look. Enter and leave events set the hover flag that ApplyFont reads in Auto mode, and
 * a left-button release inside the label emits clicked.
 */
#include "framework/controls/KelUrlLblU.h"

#include <QMouseEvent>

TKelURLLabel::TKelURLLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    // Plain text, so the caption is never read as rich text or a link.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Both fonts start as the widget's own font; the link font only adds an underline.
    PassiveFont = font();
    LinkFont = font();
    LinkFont.setUnderline(true);
    ApplyFont();
}

void TKelURLLabel::setLabelType(TLabelType type)
{
    m_type = type;
    ApplyFont();
}

void TKelURLLabel::ApplyFont()
{
    const bool link = m_type == TLabelType::Active || (m_type == TLabelType::Auto && m_hovered);
    setFont(link ? LinkFont : PassiveFont);
    setStyleSheet(link ? QStringLiteral("color: blue") : QString());
}

void TKelURLLabel::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    ApplyFont();
    QLabel::enterEvent(event);
}

void TKelURLLabel::leaveEvent(QEvent* event)
{
    m_hovered = false;
    ApplyFont();
    QLabel::leaveEvent(event);
}

void TKelURLLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only inside the label, so a press dragged off it is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}
