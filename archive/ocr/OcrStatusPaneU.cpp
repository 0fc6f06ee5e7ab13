/*
 * Shows the worker pool's remaining page count and its last error. A one-second timer refreshes
 * both, and the constructor refreshes once so the text appears at once. The checkable button
 * pauses or resumes the pool and swaps its caption to match.
 */
#include "archive/ocr/OcrStatusPaneU.h"

#include "archive/ocr/OcrWorkerPoolU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

const QString TOcrStatusPane::PauseCaption = QStringLiteral("إيقاف التعرف مؤقتاً");
const QString TOcrStatusPane::ResumeCaption = QStringLiteral("استئناف التعرف");

TOcrStatusPane::TOcrStatusPane(TOcrWorkerPool& pool, QWidget* parent) : QWidget(parent), m_pool(pool)
{
    setObjectName(QStringLiteral("VyOcrStatus"));
    Remaining = new QLabel(this);
    Pause = new QToolButton(this);
    Pause->setCheckable(true);
    Pause->setText(PauseCaption);
    // The toggled state is the new checked state: checked means paused.
    connect(Pause, &QToolButton::toggled, this, [this](bool paused) {
        m_pool.SetPaused(paused);
        Pause->setText(paused ? ResumeCaption : PauseCaption);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Remaining);
    layout->addWidget(Pause);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TOcrStatusPane::Refresh);
    m_timer->start();
    Refresh();
}

QString TOcrStatusPane::RemainingText(int pages)
{
    return QStringLiteral("التعرف على النصوص: %1 صفحة متبقية").arg(pages);
}

void TOcrStatusPane::Refresh()
{
    const int pages = m_pool.Remaining();
    // The pool reports -1 before any worker has counted, which leaves the label empty.
    Remaining->setText(pages < 0 ? QString() : RemainingText(pages));
    // An empty error leaves the old tooltip in place, so the last error stays visible.
    if (!m_pool.LastError().isEmpty())
        Remaining->setToolTip(m_pool.LastError());
}
