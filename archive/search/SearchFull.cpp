/*
 * Provides a free-text search screen and a delegate that marks the found words in its text column.
 * Search stores the typed text in m_searched. The delegate holds that member by reference, so
 * every repaint marks the latest search without a new delegate. ShowTemplateData opens the current
 * hit's document in its template form, with the edits read-only and the actions of both action
 * lists disabled.
 */
#include "archive/search/SearchFull.h"

#include "archive/TemplateUnit.h"
#include "archive/search/SearchQueryU.h"
#include "core/KelDialogsU.h"
#include "core/KelSetModelU.h"
#include "core/KelSetU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Draws a text with the part the search found in bold on the highlight colour.
class TMatchDelegate : public QStyledItemDelegate {
public:
    TMatchDelegate(const QString& searched, QObject* parent) : QStyledItemDelegate(parent), m_searched(searched) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // KelSearchContext gives the text to draw and the match as a start and length within that
        // text, not within the cell's own text. A length of 0 falls back to plain painting.
        const auto [text, match] = KelSearchContext(item.text, m_searched);
        if (match.second == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The item is drawn with its text removed, so background, selection and focus come from
        // the style and only the text is drawn below.
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument document;
        document.setDefaultFont(item.font);
        document.setPlainText(text);
        QTextCursor cursor(&document);
        cursor.setPosition(match.first);
        cursor.setPosition(match.first + match.second, QTextCursor::KeepAnchor);
        QTextCharFormat marked;
        marked.setFontWeight(QFont::Bold);
        // The mark is bold on the palette's highlight colour, made 60 percent lighter.
        marked.setBackground(item.palette.color(QPalette::Highlight).lighter(160));
        cursor.mergeCharFormat(marked);
        QTextOption layout = document.defaultTextOption();
        layout.setTextDirection(item.direction);
        layout.setWrapMode(QTextOption::NoWrap);
        document.setDefaultTextOption(layout);
        // As wide as the cell: a right-to-left line then starts at the cell's right edge and what
        // does not fit is cut at its end, not at its start where the match is shown.
        document.setTextWidth(item.rect.width());
        painter->save();
        // The document paints from its own origin, so the painter moves to the cell's corner and
        // clips to the cell, keeping long text inside it.
        painter->translate(item.rect.topLeft());
        painter->setClipRect(QRect(QPoint(), item.rect.size()));
        document.drawContents(painter);
        painter->restore();
    }

    const QString& m_searched;
};
} // namespace

TFSearchFull::TFSearchFull(QWidget* parent) : TSearchScreen(parent)
{
    etxt = new QLineEdit(this);
    etxt->setObjectName(QStringLiteral("etxt"));
    AddCriterion(QStringLiteral("كلمة أو جملة البحث:"), etxt);
    BitBtn1 = AddCommand(QStringLiteral("بحث"), [this] { Search(); });
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = AddCommand(
        QStringLiteral("إظهار بيانات المستند للسجل المحدد"), [this] { ShowTemplateData(); }, &actnShowTemplateData);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    actnShowTemplateData->setObjectName(QStringLiteral("actnShowTemplateData"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    VyGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VyGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VyGrid1->setColumns({{QStringLiteral("DOCID"), QStringLiteral("رمز المستند"), 100},
                         {QStringLiteral("MPARENTS"), QStringLiteral("مشروع الأرشفة"), 200},
                         {QStringLiteral("MTEXT"), QStringLiteral("المحتوى النصي"), 395}});
    // Column 2 is MTEXT, the third column set above.
    VyGrid1->setItemDelegateForColumn(2, new TMatchDelegate(m_searched, VyGrid1));
    Body()->addWidget(CriteriaGroup());
    Body()->addLayout(buttons);
    Body()->addWidget(VyGrid1, 1);
}

void TFSearchFull::PrepareScreen()
{
    Title = QStringLiteral("البحث العام عن المستندات");
}

void TFSearchFull::Search()
{
    const TSearchStatement statement = KelFullSearchStatement(connection(), etxt->text());
    // The statement and m_searched both come from the box's current text, so the marks match what
    // was searched.
    m_searched = etxt->text();
    VyQ->Close();
    VyQ->setCommandText(statement.text);
    VyQ->Params = statement.params;
    VyQ->Open();
}

void TFSearchFull::ShowTemplateData()
{
    if (!VyQ->Active() || VyQ->IsEmpty())
        return;
    // The template is resolved from the hit's own template and project fields; with no key,
    // nothing opens.
    const QString key =
        ResolveTemplate(connection(), VyQ->Value(QStringLiteral("DOCTMPLID")), VyQ->Value(QStringLiteral("PROJID")));
    if (key.isEmpty())
        return;
    const QString json = ReadTemplateText(connection(), key);
    TTemplateForm form(connection(), json, this);
    BuildTemplateControls(form, json);
    // The form is opened for the document first, then its edits are made read-only.
    form.OpenFor(VyQ->Value(QStringLiteral("DOCID")));
    // Looked at only: nothing typed, no command that writes.
    for (TKelDBEdit* edit : std::as_const(form.InputEdits))
        edit->setReadOnly(true);
    // Either list may be absent, hence the null check before its actions are disabled.
    for (TKelActionList* list : {form.KelActionList1, form.KelActionList2})
        if (list)
            for (TKelAction* action : list->Actions())
                action->setEnabled(false);
    KelDialogs().exec(form);
}
