#pragma once
// The review of a stack before it is stored: page thumbnails in order, the breaks between documents
// marked, and the commands that move, add and remove breaks, drop and turn pages.

#include <QDialog>
#include <QImage>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;
class TPageStack;

// Changes the stack in place; nothing is stored here.  Accepted ("تخزين") means the caller stores
// the stack as it stands; rejected leaves the stack to be dropped.
class TStackReviewForm : public QDialog {
    Q_OBJECT
public:
    // %1 pages, %2 documents.
    static const QString SummaryText;

    explicit TStackReviewForm(TPageStack& stack, QWidget* parent = nullptr);

    QListWidget* Pages = nullptr; // one item per page, in the stack's order
    QLabel* Summary = nullptr;
    QPushButton* AddBreakButton = nullptr;
    QPushButton* RemoveBreakButton = nullptr;
    QPushButton* BreakBackButton = nullptr; // the current page's break to the page before it
    QPushButton* BreakOnButton = nullptr;   // ... to the page after it
    QPushButton* DropButton = nullptr;
    QPushButton* TurnButton = nullptr;
    QPushButton* StoreButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The page the commands act on (-1 when none is chosen).
    int CurrentPage() const;
    void SetCurrentPage(int index);

private:
    QPushButton* addCommand(const QString& caption, QLayout* row);
    // Runs a change on the current page; what it makes current afterwards shows.
    void change(bool changed, int current);
    void showStack(int current);
    void followCurrent();
    QImage thumbnailOf(int index) const;

    TPageStack& m_stack;
    QList<QImage> m_thumbnails; // unturned, one per page
};
