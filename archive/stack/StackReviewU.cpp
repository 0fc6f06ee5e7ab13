/*
 * Shows a TPageStack as a list of thumbnails and changes it in place through the stack's own
 * break, drop and turn methods. Thumbnails are scaled once in the constructor and kept unturned in
 * m_thumbnails, one per stack page. Each page's turns are applied whenever the list is rebuilt.
 * Every change the stack accepts calls showStack, which refills the list, recounts the documents
 * and sets a current row. followCurrent then enables only the commands that the current page
 * allows.
 */
#include "archive/stack/StackReviewU.h"

#include "archive/stack/PageStackU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

const QString TStackReviewForm::SummaryText = QStringLiteral("%1 صفحة في %2 مستند");

namespace {
constexpr int StackThumbnailSize = 140;
const QColor StackBreakColour(255, 214, 140);
} // namespace

TStackReviewForm::TStackReviewForm(TPageStack& stack, QWidget* parent) : QDialog(parent), m_stack(stack)
{
    setWindowTitle(QStringLiteral("مراجعة الصفحات قبل التخزين"));
    resize(900, 600);
    Pages = new QListWidget(this);
    Pages->setViewMode(QListView::IconMode);
    Pages->setIconSize(QSize(StackThumbnailSize, StackThumbnailSize));
    Pages->setResizeMode(QListView::Adjust);
    Pages->setMovement(QListView::Static);
    Pages->setSpacing(6);
    Pages->setWordWrap(true);
    Summary = new QLabel(this);

    auto* commands = new QHBoxLayout;
    AddBreakButton = addCommand(QStringLiteral("إضافة فاصل"), commands);
    RemoveBreakButton = addCommand(QStringLiteral("إزالة الفاصل"), commands);
    BreakBackButton = addCommand(QStringLiteral("نقل الفاصل إلى الصفحة السابقة"), commands);
    BreakOnButton = addCommand(QStringLiteral("نقل الفاصل إلى الصفحة التالية"), commands);
    DropButton = addCommand(QStringLiteral("حذف الصفحة"), commands);
    TurnButton = addCommand(QStringLiteral("تدوير الصفحة"), commands);
    commands->addStretch();
    auto* closing = new QHBoxLayout;
    closing->addWidget(Summary);
    closing->addStretch();
    StoreButton = addCommand(QStringLiteral("تخزين"), closing);
    CancelButton = addCommand(QStringLiteral("إلغاء"), closing);
    // Every button has autoDefault off, so Enter triggers Store rather than whichever command has
    // focus.
    StoreButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(commands);
    layout->addLayout(closing);

    // The thumbnails are made once, from each image as it stands. After this, only the drop
    // command keeps the list in step with the stack.
    for (int index = 0; index < m_stack.Count(); ++index)
        m_thumbnails << m_stack.Page(index).Image->ToImage().scaled(StackThumbnailSize, StackThumbnailSize,
                                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation);

    connect(AddBreakButton, &QPushButton::clicked, this,
            [this] { change(m_stack.AddBreak(CurrentPage()), CurrentPage()); });
    connect(RemoveBreakButton, &QPushButton::clicked, this,
            [this] { change(m_stack.RemoveBreak(CurrentPage()), CurrentPage()); });
    // CurrentPage is read before the move, so the break goes from the current page to the one
    // before it, which then becomes current.
    connect(BreakBackButton, &QPushButton::clicked, this,
            [this] { change(m_stack.MoveBreak(CurrentPage(), CurrentPage() - 1), CurrentPage() - 1); });
    connect(BreakOnButton, &QPushButton::clicked, this,
            [this] { change(m_stack.MoveBreak(CurrentPage(), CurrentPage() + 1), CurrentPage() + 1); });
    connect(DropButton, &QPushButton::clicked, this, [this] {
        const int page = CurrentPage();
        // The thumbnail is removed only when the page really left the stack, which keeps both
        // lists index-aligned.
        if (m_stack.DropPage(page))
            m_thumbnails.removeAt(page);
        // After the last page is dropped, the page before it becomes current; an emptied stack
        // gives -1, meaning no page is chosen.
        showStack(qMin(page, m_stack.Count() - 1));
    });
    connect(TurnButton, &QPushButton::clicked, this,
            [this] { change(m_stack.TurnPage(CurrentPage()), CurrentPage()); });
    connect(StoreButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Pages, &QListWidget::currentRowChanged, this, [this] { followCurrent(); });
    showStack(m_stack.Count() > 0 ? 0 : -1);
}

QPushButton* TStackReviewForm::addCommand(const QString& caption, QLayout* row)
{
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

int TStackReviewForm::CurrentPage() const
{
    return Pages->currentRow();
}

void TStackReviewForm::SetCurrentPage(int index)
{
    Pages->setCurrentRow(index);
}

void TStackReviewForm::change(bool changed, int current)
{
    // A refused change skips the rebuild, so the selection stays where it was.
    if (changed)
        showStack(current);
}

QImage TStackReviewForm::thumbnailOf(int index) const
{
    const int turns = m_stack.Page(index).QuarterTurns;
    const QImage& thumbnail = m_thumbnails.at(index);
    // A positive angle turns clockwise on the screen's downward y axis, which matches
    // QuarterTurns.
    return turns == 0 ? thumbnail : thumbnail.transformed(QTransform().rotate(90.0 * turns));
}

void TStackReviewForm::showStack(int current)
{
    // The list is rebuilt in full because moving a break or dropping a page renumbers the labels
    // of later pages.
    Pages->clear();
    int document = 0;
    for (int index = 0; index < m_stack.Count(); ++index) {
        const TStackPage& page = m_stack.Page(index);
        QString text = QStringLiteral("صفحة %1").arg(index + 1);
        if (page.Blank)
            text += QStringLiteral("\nفارغة");
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnailOf(index))), text, Pages);
        if (page.StartsDocument) {
            // Documents are numbered only at breaks, so pages before the first break carry no
            // document label.
            item->setText(text + QStringLiteral("\nبداية مستند %1").arg(++document));
            item->setBackground(StackBreakColour);
        }
    }
    const QList<QList<int>> documents = m_stack.Documents();
    // The leading list holds the pages before the first break and counts only when it is
    // non-empty. For example, four pages with a break at 0 give [] and [0..3], which is one
    // document.
    const int stored = int(documents.size()) - (documents.first().isEmpty() ? 1 : 0);
    Summary->setText(SummaryText.arg(m_stack.Count()).arg(stored));
    Pages->setCurrentRow(current);
    // followCurrent is called directly so that the buttons update even when the row did not
    // change.
    followCurrent();
}

void TStackReviewForm::followCurrent()
{
    const int page = CurrentPage();
    const bool chosen = page >= 0 && page < m_stack.Count();
    const bool starts = chosen && m_stack.Page(page).StartsDocument;
    AddBreakButton->setEnabled(chosen && !starts);
    RemoveBreakButton->setEnabled(starts);
    // Moving back needs a previous page with no break of its own, just as MoveBreak refuses a
    // target that already starts a document.
    BreakBackButton->setEnabled(starts && page > 0 && !m_stack.Page(page - 1).StartsDocument);
    BreakOnButton->setEnabled(starts && page + 1 < m_stack.Count() && !m_stack.Page(page + 1).StartsDocument);
    DropButton->setEnabled(chosen);
    TurnButton->setEnabled(chosen);
}
