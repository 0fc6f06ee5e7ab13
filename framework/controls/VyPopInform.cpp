/*
 * Drives the sliding notice: TKelNoticeMotion keeps its position and phase as plain numbers, and
 * the window moves to Motion.Position() after each step. ShowNotice starts a rise on the 2 ms step
 * timer. At Resting the step timer stops and the single-shot Timer1 waits. waited switches to
 * Leaving and restarts the steps, which slide the window down or fade it, depending on the close
 * mode, until Hidden hides it. A click on the notice or on its close label stops both timers at
 * once.
 */
#include "framework/controls/VyPopInform.h"

#include "core/KelFontsU.h"
#include "framework/mainform/KelFormU.h"

#include <QEvent>
#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>

void TKelNoticeMotion::Start(const QRect& area, const QRect& available, const QSize& size)
{
    m_left = area.left() + 10;
    // bottom() is the area's last pixel row, so the slide starts with the notice just below the
    // area, fully out of sight.
    m_belowScreen = area.bottom() + 1;
    m_top = m_belowScreen;
    const bool taskBarAtBottom = available.bottom() < area.bottom();
    // Example: area bottom 1079, available bottom 1039 (a 40-pixel task bar) and a height of 116
    // give a rest top of 1040 − 116 = 924.
    m_restTop = (taskBarAtBottom ? available.bottom() + 1 : area.bottom() + 1) - size.height();
    m_phase = Phase::Rising;
}

void TKelNoticeMotion::Step()
{
    // Rising moves up one pixel per step and snaps to the rest top. Leaving moves down until the
    // top is below the area. Steps in Resting or Hidden change nothing.
    if (m_phase == Phase::Rising && --m_top <= m_restTop) {
        m_top = m_restTop;
        m_phase = Phase::Resting;
    } else if (m_phase == Phase::Leaving && ++m_top >= m_belowScreen) {
        m_phase = Phase::Hidden;
    }
}

TFVyPopInform::TFVyPopInform(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFVyPopInform"));
    setWindowTitle(QStringLiteral("إشعار"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(211, 116);
    Label_Win_Caption = new QLabel(this);
    Label_Win_Caption->setFont(KelFont(QStringLiteral("MS Sans Serif"), 8, true));
    Label_Win_Caption->setAlignment(Qt::AlignCenter);
    Label_Win_Caption->setGeometry(20, 4, 171, 20);
    ImageICON = new QLabel(this);
    // setFixedSize ran first, so rect() is already 211×116. Mirroring x 8, width 32 gives x 171,
    // which keeps the icon 8 pixels from the right edge.
    ImageICON->setGeometry(QStyle::visualRect(Qt::RightToLeft, rect(), QRect(8, 32, 32, 32)));
    Label_Win_Message = new QLabel(this);
    Label_Win_Message->setWordWrap(true);
    Label_Win_Message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Label_Win_Message->setGeometry(QStyle::visualRect(Qt::RightToLeft, rect(), QRect(48, 30, 148, 73)));
    LabelClose = new QLabel(QStringLiteral("x"), this);
    LabelClose->setFont(KelFont(QStringLiteral("Arial"), 12, true));
    LabelClose->setStyleSheet(QStringLiteral("color: grey"));
    LabelClose->setCursor(Qt::PointingHandCursor);
    // Not mirrored: the close mark stays at the top left.
    LabelClose->setGeometry(6, 2, 14, 20);
    // Presses on the close label reach eventFilter.
    LabelClose->installEventFilter(this);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TFVyPopInform::waited);
    // Each tick moves the notice one pixel.
    m_steps.setInterval(2);
    connect(&m_steps, &QTimer::timeout, this, &TFVyPopInform::step);
}

void TFVyPopInform::ShowNotice(const QString& caption, const QString& text, int closeMode, int waitMs, int icon)
{
    // A new notice cancels any pending wait and restores any opacity a fade had lowered.
    // Motion.Start then restarts the slide from below.
    Timer1.stop();
    ImageICON->clear();
    setWindowOpacity(1.0);
    Label_Win_Caption->setText(caption);
    Label_Win_Message->setText(text);
    ImageICON->setPixmap(TKelForm::MessageIcon(icon).pixmap(32, 32));
    m_closeMode = closeMode;
    Timer1.setInterval(waitMs);
    const QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    QRect available;
    // When the active window is this notice itself, the screen is used instead.
    const QRect area = NoticeArea(window != this ? window : nullptr, &available);
    Motion.Start(area, available, size());
    move(Motion.Position());
    show();
    m_steps.start();
}

QRect TFVyPopInform::NoticeArea(const QWidget* window, QRect* available)
{
    // Falls back to the primary screen when there is no window or it has no screen.
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!window || !window->isVisible()) {
        *available = screen->availableGeometry();
        return screen->geometry();
    }
    // A window reaching under a task bar rests the notice above the bar.
    const QRect frame = window->frameGeometry();
    *available = frame.intersected(screen->availableGeometry());
    // A window lying wholly outside the free screen area takes its own frame, so no task bar
    // changes its rest.
    if (available->isEmpty())
        *available = frame;
    return frame;
}

void TFVyPopInform::step()
{
    // Close mode 0 fades in place instead of moving.
    if (Motion.phase() == TKelNoticeMotion::Phase::Leaving && m_closeMode == 0) {
        // Fading: the window stays where it rests and grows transparent.
        setWindowOpacity(windowOpacity() - 0.05);
        // Each step takes 0.05 off the opacity, so a fade from 1.0 takes about twenty steps.
        if (windowOpacity() > 0.01)
            return;
        Motion.Hide();
    } else {
        Motion.Step();
        move(Motion.Position());
    }
    switch (Motion.phase()) {
    case TKelNoticeMotion::Phase::Resting:
        m_steps.stop();
        // At rest, the single-shot wait begins; its timeout calls waited.
        Timer1.start();
        break;
    case TKelNoticeMotion::Phase::Hidden:
        m_steps.stop();
        // The lowered opacity stays until the next ShowNotice resets it.
        hide();
        break;
    default:
        break;
    }
}

void TFVyPopInform::waited()
{
    Motion.Leave();
    m_steps.start();
}

bool TFVyPopInform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LabelClose && event->type() == QEvent::MouseButtonPress) {
        dismiss();
        // Returning true consumes the press.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFVyPopInform::mousePressEvent(QMouseEvent*)
{
    dismiss(); // a click anywhere on the notice puts it away
}

void TFVyPopInform::dismiss()
{
    // Both timers stop, so no later step or wait restarts the slide.
    m_steps.stop();
    Timer1.stop();
    Motion.Hide();
    hide();
}

void TFVyPopInform::paintEvent(QPaintEvent*)
{
    // The background picture: a soft vertical gradient with a thin frame.
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xFD, 0xF6, 0xE3));
    gradient.setColorAt(1, QColor(0xE8, 0xD9, 0xB0));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0x9C, 0x8B, 0x5B));
    // Shrinking by one pixel keeps the frame's right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // A rule under the caption label, which spans y 4 to 24.
    painter.drawLine(4, 26, width() - 5, 26);
}
