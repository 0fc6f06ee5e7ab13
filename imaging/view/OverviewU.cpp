#include "imaging/view/OverviewU.h"

#include "imaging/view/ImageScrollBoxU.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

TOverviewPanel::TOverviewPanel(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(120, 120);
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
}

void TOverviewPanel::SetSource(TImageScrollBox* viewer)
{
    disconnect(m_following);
    m_viewer = viewer;
    if (viewer)
        m_following = connect(viewer, &TImageScrollBox::OnRedraw, this, qOverload<>(&QWidget::update));
    update();
}

QRectF TOverviewPanel::PictureRect() const
{
    if (!m_viewer || m_viewer->DisplayImage().isNull())
        return {};
    const QSizeF image = m_viewer->DisplayImage().size();
    const QSizeF fitted = image.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRectF TOverviewPanel::FrameRect() const
{
    const QRectF picture = PictureRect();
    if (picture.isEmpty())
        return {};
    const double scale = picture.width() / m_viewer->DisplayImage().width();
    const QRectF visible = m_viewer->VisibleImageRect();
    return QRectF(picture.topLeft() + visible.topLeft() * scale, visible.size() * scale);
}

void TOverviewPanel::paintEvent(QPaintEvent*)
{
    const QRectF picture = PictureRect();
    if (picture.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, m_viewer->DisplayImage());
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(FrameRect());
}

void TOverviewPanel::MoveViewerTo(QPointF panelPoint)
{
    const QRectF picture = PictureRect();
    if (picture.isEmpty())
        return;
    const double scale = picture.width() / m_viewer->DisplayImage().width();
    m_viewer->CenterOn((panelPoint - picture.topLeft()) / scale);
}

void TOverviewPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        MoveViewerTo(event->position());
}

void TOverviewPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        MoveViewerTo(event->position());
}

TOverviewForm::TOverviewForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_overviewPanel(new TOverviewPanel(this))
{
    setWindowTitle(QStringLiteral("Overview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overviewPanel);
    resize(200, 260);
}

void TOverviewForm::closeEvent(QCloseEvent* event)
{
    event->ignore();  // the owner frees it; the user cannot close it
}
