#pragma once
// Thin wrappers that fix a default look: page control and its tabs, a flow
// bar that lays its controls right to left then top to bottom, a borderless
// panel, a flat button and a splitter with a dotted grip.
#include <QFrame>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

// The page control: the close button shows on the active tab only, and a
// close is asked of OnClose first (the page manager's ClosePage).
class TVyPages : public QTabWidget {
    Q_OBJECT
public:
    explicit TVyPages(QWidget* parent = nullptr);

    std::function<void(QObject* sender, bool& allowClose)> OnClose;
    // Asks OnClose, then removes the active tab and destroys its page.
    void CloseActivePage();

protected:
    void tabInserted(int index) override;

private:
    void showCloseOnActiveTab();
};

class TVyTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// Lays items in rows from the reading start (the right edge in a
// right-to-left layout), wrapping to a new row when one is full.
class TKelFlowLayout : public QLayout {
public:
    explicit TKelFlowLayout(QWidget* parent = nullptr);
    ~TKelFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};

class TVyFlowBar : public QFrame {
    Q_OBJECT
public:
    explicit TVyFlowBar(QWidget* parent = nullptr);
    void AddControl(QWidget* control) { layout()->addWidget(control); }
};

class TVyPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool BorderOuter READ BorderOuter WRITE setBorderOuter)
public:
    explicit TVyPanel(QWidget* parent = nullptr);
    bool BorderOuter() const { return frameShape() != QFrame::NoFrame; }
    void setBorderOuter(bool on) { setFrameShape(on ? QFrame::Panel : QFrame::NoFrame); }
};

class TVyBtn : public QToolButton {
    Q_OBJECT
public:
    explicit TVyBtn(QWidget* parent = nullptr);
};

// The grip's dots: 2 × 2 squares 3 pixels apart along the middle of the
// handle, 21 of them starting 6 pixels before its middle, or 51 starting
// 12 pixels before it while hovered.
QList<QRect> KelSplitterDots(const QSize& handle, Qt::Orientation orientation, bool hovered);

class TKelSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    TKelSplitterHandle(Qt::Orientation orientation, QSplitter* parent);
    bool Hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
};

class TKelSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TKelSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override { return new TKelSplitterHandle(orientation(), this); }
};
