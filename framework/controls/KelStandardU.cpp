/*
 * Implements the framework's standard controls: a tab control that shows the close button only on
 * the current tab and sends every close through OnClose, a wrapping flow layout, a frame that
 * installs that layout, and a splitter whose handles paint a dotted grip. The flow layout's
 * arrange does the work for both setGeometry, which places items, and heightForWidth, which only
 * measures. Each splitter handle keeps a hovered flag, set by enter and leave events, and reads it
 * while painting to choose how many dots to draw and their colour.
 */
#include "framework/controls/KelStandardU.h"

#include <QPainter>
#include <QTabBar>
#include <QStyle>
#include <QWidget>

TVyPages::TVyPages(QWidget* parent) : QTabWidget(parent)
{
    setTabsClosable(true);
    setMovable(false);
    setDocumentMode(true);
    QFont bold = tabBar()->font();
    bold.setBold(true);
    tabBar()->setFont(bold);
    connect(this, &QTabWidget::currentChanged, this, &TVyPages::showCloseOnActiveTab);
    // A tab's close button is made current first because CloseActivePage acts only on the current
    // widget, so OnClose sees the tab being closed as the active one.
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) {
        setCurrentIndex(index);
        CloseActivePage();
    });
}

void TVyPages::CloseActivePage()
{
    QWidget* page = currentWidget();
    if (!page)
        return;
    // With no OnClose set, the page always closes; the handler can set this false to keep it.
    bool allowClose = true;
    if (OnClose)
        OnClose(this, allowClose);
    if (!allowClose)
        return;
    removeTab(indexOf(page));
    // The close may come from a control inside the page.
    page->deleteLater();
}

void TVyPages::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    // Rechecks the buttons so a tab added behind the current one does not show its close button.
    showCloseOnActiveTab();
}

void TVyPages::showCloseOnActiveTab()
{
    // Both sides are checked because the close button may sit on either side; tabButton gives null
    // where a side has no button.
    for (int tab = 0; tab < count(); ++tab)
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = tabBar()->tabButton(tab, side))
                button->setVisible(tab == currentIndex());
}

TKelFlowLayout::TKelFlowLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(2);
}

TKelFlowLayout::~TKelFlowLayout()
{
    // The layout owns its items: takeAt gives one back to the caller, and whatever is still held
    // is deleted here.
    qDeleteAll(m_items);
}

void TKelFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TKelFlowLayout::takeAt(int index)
{
    // Out-of-range indexes give null rather than failing.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize TKelFlowLayout::minimumSize() const
{
    // The minimum is the largest single item's minimum, since each item may end up on a row of its
    // own: items of 40×20 and 30×25 give 40×25.
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void TKelFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Only placing matters here, so the returned height is dropped.
    arrange(rect, true);
}

int TKelFlowLayout::arrange(const QRect& rect, bool place) const
{
    // Positions are worked out from the reading start and mirrored for
    // right-to-left widgets.
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = 0, y = 0, rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // A row wraps only once it already holds an item, so an item wider than the rect still
        // gets a row. Width 100, spacing 2, hints 60 and 50: the first goes at x 0 and x becomes
        // 62; 62 + 50 > 100, so the second starts a row at y = 0 + first row height + 2.
        if (x > 0 && x + hint.width() > rect.width()) {
            x = 0;
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (place) {
            const QRect logical(rect.x() + x, rect.y() + y, hint.width(), hint.height());
            // visualRect mirrors the logical rect inside rect, so in right-to-left the first item
            // sits at the right edge.
            item->setGeometry(QStyle::visualRect(direction, rect, logical));
        }
        x += hint.width() + spacing();
        rowHeight = qMax(rowHeight, hint.height());
    }
    // The height of all rows with no trailing spacing; heightForWidth gets it from a zero-height
    // rect.
    return y + rowHeight;
}

TVyFlowBar::TVyFlowBar(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The layout installs itself on this frame; AddControl reaches it through layout().
    new TKelFlowLayout(this);
}

TVyPanel::TVyPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

TVyBtn::TVyBtn(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
}

QList<QRect> KelSplitterDots(const QSize& handle, Qt::Orientation orientation, bool hovered)
{
    // A horizontal splitter's handle is a vertical strip: the dots run down it.
    const bool down = orientation == Qt::Horizontal;
    // Example: a horizontal splitter's handle of 6×200 gives length 200 and across 6/2 − 1 = 2.
    // Not hovered, the 21 dots start at 100 − 6 = 94 and run 94, 97 … 154 in column 2.
    const int length = down ? handle.height() : handle.width();
    const int across = (down ? handle.width() : handle.height()) / 2 - 1;
    const int count = hovered ? 51 : 21;
    const int first = length / 2 - (hovered ? 12 : 6);
    QList<QRect> dots;
    for (int i = 0; i < count; ++i) {
        const int along = first + i * 3;
        dots << (down ? QRect(across, along, 2, 2) : QRect(along, across, 2, 2));
    }
    return dots;
}

TKelSplitterHandle::TKelSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    // Asks Qt for hover handling on this handle.
    setAttribute(Qt::WA_Hover);
}

void TKelSplitterHandle::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    // Schedules a repaint so paintEvent redraws with the new dot count and colour.
    update();
    QSplitterHandle::enterEvent(event);
}

void TKelSplitterHandle::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QSplitterHandle::leaveEvent(event);
}

void TKelSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QColor dot = palette().color(m_hovered ? QPalette::ButtonText : QPalette::Dark);
    for (const QRect& square : KelSplitterDots(size(), orientation(), m_hovered))
        painter.fillRect(square, dot);
}

TKelSplitter::TKelSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    // At 6 pixels, across is 2, so the 2-pixel dots fill columns 2 and 3 in the middle of the
    // handle.
    setHandleWidth(6);
}
