#pragma once
// The overview panel beside the image viewer.

#include <QPointer>
#include <QWidget>

class TImageScrollBox;

// A small picture of the whole image with the part the viewer shows framed;
// pressing or dragging in it moves the viewer there.
class TOverviewPanel : public QWidget {
    Q_OBJECT

public:
    explicit TOverviewPanel(QWidget* parent = nullptr);

    TImageScrollBox* Source() const { return m_viewer; }
    void SetSource(TImageScrollBox* viewer);

    QRectF PictureRect() const;  // where the whole image is drawn in the panel
    QRectF FrameRect() const;    // the viewer's visible part, in the panel

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void MoveViewerTo(QPointF panelPoint);

    QPointer<TImageScrollBox> m_viewer;
    QMetaObject::Connection m_following;
};

// The overview as a small tool window that stays on top and cannot be closed by the user.
class TOverviewForm : public QWidget {
    Q_OBJECT

public:
    explicit TOverviewForm(QWidget* parent = nullptr);
    TOverviewPanel* Panel() const { return m_overviewPanel; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TOverviewPanel* m_overviewPanel;
};
