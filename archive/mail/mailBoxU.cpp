/*
 * Builds the mailbox screen on TVyPG1F. The inherited set VyQ loads "mail.list", and its grid
 * VyDBGrid1 stays hidden, serving only as the source of a TMailGroupModel that a tree view shows
 * grouped by MAILTO. Three check boxes set filter parameters, which are read each time the set
 * opens. A combo box picks one of four colour schemes that restyle the tree and the strip. A click
 * on a flag cell flips that flag and posts it at once. Moving the tree's current row moves the
 * set's record, and the subject memo below follows the record.
 */
#include "archive/mail/mailBoxU.h"

#include "archive/mail/MailGroupModelU.h"
#include "core/KelSetModelU.h"
#include "core/KelSetU.h"
#include "db/KelConnectionU.h"
#include "framework/actions/KelActionTypesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {
const QString ReadField = QStringLiteral("MAILISREAD");
const QString ImportantField = QStringLiteral("MAILISIMPORTANT");
const QString MarkedField = QStringLiteral("MAILISMARKED");
const QString AttachmentField = QStringLiteral("MAILATTACHEMENT");
const QString GroupField = QStringLiteral("MAILTO");

// Group rows two lines high with a line under them in the scheme's group line colour.
class TMailGroupDelegate : public QStyledItemDelegate {
public:
    // Keeps the model only to ask which rows are groups; the tree view owns the delegate.
    TMailGroupDelegate(TMailGroupModel* groups, QObject* parent) : QStyledItemDelegate(parent), m_groups(groups) {}
    QColor LineColour;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Doubles whatever height the default gives, for group rows only.
        if (m_groups->isGroup(index))
            size.setHeight(size.height() * 2);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Message rows, and schemes without a group line colour, get only the default painting.
        if (!m_groups->isGroup(index) || !LineColour.isValid())
            return;
        // save/restore keeps the 2-pixel pen from leaking into later painting.
        painter->save();
        painter->setPen(QPen(LineColour, 2));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    TMailGroupModel* m_groups;
};

QIcon pictureWhen(const QString& value, const QString& wanted, const char* icon)
{
    // Any other value gives a null icon, so the cell stays blank.
    return value == wanted ? KelThemeIcon(QString::fromLatin1(icon)) : QIcon();
}
} // namespace

QColor KelColourOfInteger(qint64 value)
{
    // The lowest byte is red, the next green and the third blue; any higher bits are dropped. For
    // example, 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

std::optional<TMailColourScheme> KelMailColourScheme(int index)
{
    struct Row {
        qint64 line, fixed, titleLine, groupFont, groupLine;
    };
    // One row per scheme, in the combo box's order, each holding five packed colours in the order
    // of Row's fields.
    static const Row rows[] = {{13603685, 16768452, 553633434, 10511415, 14261615},
                               {7630959, 14407636, 9399662, 9531248, 12428453},
                               {6050636, 14407636, 10787217, 7760481, 10787217},
                               {12426628, 16444641, 12426628, 5978398, 12624786}};
    // An index out of range, such as the -1 of a combo box with no current item, yields no scheme.
    // ComboBox1Change then leaves the styling as it was.
    if (index < 0 || index >= int(std::size(rows)))
        return std::nullopt;
    const Row& row = rows[index];
    TMailColourScheme scheme {KelColourOfInteger(row.line),
                              KelColourOfInteger(row.fixed),
                              KelColourOfInteger(row.titleLine),
                              KelColourOfInteger(row.groupFont),
                              KelColourOfInteger(row.groupLine),
                              {},
                              {},
                              {}};
    // Only this scheme sets TitleSecond, GroupPanel and Panel; the others leave them invalid, and
    // ComboBox1Change falls back for each.
    if (index == 3) { // "Blue 2010"
        scheme.TitleSecond = KelColourOfInteger(16512495);
        scheme.GroupPanel = KelColourOfInteger(15654351);
        scheme.Panel = KelColourOfInteger(16115418);
    }
    return scheme;
}

// The three flags a click may flip; the attachment column is not among them.
TmailBoxf::TmailBoxf(QWidget* parent) : TVyPG1F(parent), m_flagColumns {ReadField, MarkedField, ImportantField}
{
    setObjectName(QStringLiteral("mailBoxf"));
    // Without a default connection, the set gets no server, user or statement here.
    if (TKelConnection* db = TKelConnection::processDefault()) {
        VyQ->setKelServerDB(db);
        VyQ->setKelUser(db->names().archive);
        VyQ->setStatement(QStringLiteral("mail.list"));
    }
    VyQ->setKelTblName(QStringLiteral("MAIL"));
    VyQ->setKelExcludFlds({QString()}); // a flag's write finds its message by the key alone
    VyQ->BeforeOpen = [this](TKelSet& set) {
        VyQBeforeOpen(set);
    };
    VyRActions->HasSeqOrdr = false; // a mailbox has no running number
    // Hides every print-options action of the screen.
    for (TKelAction* action : VyRActions->Actions())
        if (action->ActType() == TKelActionType::AData_PrintOpt)
            action->setVisible(false);
    buildFilterStrip();
    buildList();
}

void TmailBoxf::buildFilterStrip()
{
    VyPanel1 = new TVyPanel(this);
    VyPanel1->setObjectName(QStringLiteral("VyPanel1"));
    VyPanel1->setAutoFillBackground(true);
    Panel2 = new QWidget(VyPanel1);
    auto* strip = new QHBoxLayout(Panel2);
    Image2 = new QLabel(Panel2);
    Image2->setPixmap(KelThemeIcon(QStringLiteral("mail-read")).pixmap(24, 24));
    strip->addWidget(Image2);
    strip->addWidget(new QLabel(QStringLiteral("Color Schema"), Panel2));
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->addItems(
        {QStringLiteral("Blue"), QStringLiteral("Silver"), QStringLiteral("Black"), QStringLiteral("Blue 2010")});
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    strip->addWidget(ComboBox1);
    strip->addWidget(new QLabel(QStringLiteral("MailBox"), Panel2));
    strip->addStretch(1);
    const auto filterBox = [&](const QString& caption) {
        auto* box = new QCheckBox(Panel2);
        box->setFixedWidth(18);
        auto* label = new QLabel(caption, Panel2);
        label->setBuddy(box);
        strip->addWidget(box);
        strip->addWidget(label);
        return box;
    };
    CheckBox1 = filterBox(QStringLiteral("المقروء"));
    CheckBox2 = filterBox(QStringLiteral("مهم"));
    CheckBox3 = filterBox(QStringLiteral("علامة"));
    auto* panelLayout = new QVBoxLayout(VyPanel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Panel2);
    // The filter strip sits between the bar and the list.
    Body()->insertWidget(Body()->indexOf(VyDBGrid1), VyPanel1);
}

void TmailBoxf::buildList()
{
    VyDBGrid1->setColumns({{QStringLiteral("MAILFROM"), QStringLiteral("المرسل"), 125},
                           {GroupField, QStringLiteral("المستقبل"), 125},
                           {QStringLiteral("MAILTILE"), QStringLiteral("عنوان البريد"), 200},
                           {QStringLiteral("MAILSUBJECT"), QStringLiteral("موضوع البريد"), 125},
                           {QStringLiteral("MAILDATE"), QStringLiteral("التاريخ"), 85},
                           {AttachmentField, QStringLiteral("يحتوي ملفات؟"), 20, true},
                           {ReadField, QStringLiteral("مقروء؟"), 20},
                           {ImportantField, QStringLiteral("مهم؟"), 20},
                           {MarkedField, QStringLiteral("علامة؟"), 20}});
    // The grid stays as the holder of the set's model and column list; only the tree is shown.
    VyDBGrid1->hide();

    MailGroups = new TMailGroupModel(this);
    MailGroups->setPictureColumn(
        AttachmentField, [](const QString& value) { return pictureWhen(value, MailFlagYes, "mail-attachment"); },
        KelThemeIcon(QStringLiteral("mail-attachment")));
    MailGroups->setPictureColumn(
        ReadField,
        [](const QString& value) {
            return KelThemeIcon(QLatin1String(value == QLatin1String("no") ? "mail-unread" : "mail-read"));
        },
        KelThemeIcon(QStringLiteral("mail-read")));
    MailGroups->setPictureColumn(
        ImportantField, [](const QString& value) { return pictureWhen(value, MailFlagYes, "mail-mark-important"); },
        KelThemeIcon(QStringLiteral("mail-mark-important")));
    MailGroups->setPictureColumn(
        MarkedField, [](const QString& value) { return pictureWhen(value, MailFlagYes, "starred"); },
        KelThemeIcon(QStringLiteral("starred")));
    // The hidden grid's model is the source, so the tree has the grid's columns. Within a group,
    // messages follow sender, subject, date, title and then the attachment flag.
    MailGroups->setSource(VyDBGrid1->kelModel(), GroupField, ReadField,
                          {QStringLiteral("MAILFROM"), QStringLiteral("MAILSUBJECT"), QStringLiteral("MAILDATE"),
                           QStringLiteral("MAILTILE"), AttachmentField});

    VyMailTree = new QTreeView(this);
    VyMailTree->setObjectName(QStringLiteral("VyMailTree"));
    VyMailTree->setModel(MailGroups);
    VyMailTree->setItemDelegate(new TMailGroupDelegate(MailGroups, VyMailTree));
    VyMailTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    VyMailTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VyMailTree->setTextElideMode(Qt::ElideRight);
    VyMailTree->setUniformRowHeights(false);
    VyMailTree->header()->setStretchLastSection(true);
    // A reset loses the view's spans, expansion and widths, so spanGroups sets them again after
    // each rebuild.
    connect(MailGroups, &QAbstractItemModel::modelReset, this, &TmailBoxf::spanGroups);
    connect(VyMailTree, &QTreeView::clicked, this, &TmailBoxf::VyDBGrid1CellClick);
    connect(VyMailTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { followCurrent(current); });
    // Stretch factor 1 gives the tree the spare height, between the filter strip and the subject
    // panel.
    Body()->insertWidget(Body()->indexOf(VyDBGrid1), VyMailTree, 1);

    VyPanel2 = new TVyPanel(this);
    VyPanel2->setObjectName(QStringLiteral("VyPanel2"));
    auto* subject = new QVBoxLayout(VyPanel2);
    subject->addWidget(new QLabel(QStringLiteral("موضوع البريد"), VyPanel2));
    DBMemo1 = new QPlainTextEdit(VyPanel2);
    DBMemo1->setReadOnly(true);
    DBMemo1->setMaximumHeight(80);
    subject->addWidget(DBMemo1);
    Body()->addWidget(VyPanel2);
    // The memo follows a move, a reload and an edit of the current record alike.
    connect(VyQ, &TKelSet::currentChanged, this, &TmailBoxf::showSubject);
    connect(VyQ, &TKelSet::dataReset, this, &TmailBoxf::showSubject);
    connect(VyQ, &TKelSet::rowChanged, this, &TmailBoxf::showSubject);
    // The combo box got its items before its signal was connected, so no change fired then. This
    // call applies the first scheme now that the tree and its delegate exist.
    ComboBox1Change();
}

void TmailBoxf::PrepareScreen()
{
    Title = QStringLiteral("البريد الالكتروني");
}

// A ticked box keeps the messages whose flag is "yes"; an unticked one (null) keeps every message.
void TmailBoxf::VyQBeforeOpen(TKelSet& set)
{
    const auto flag = [](const QCheckBox* box) {
        return box->isChecked() ? QVariant(MailFlagYes) : QVariant();
    };
    set.Params.insert(QStringLiteral("pisread"), flag(CheckBox1));
    set.Params.insert(QStringLiteral("pimportant"), flag(CheckBox2));
    set.Params.insert(QStringLiteral("pmarked"), flag(CheckBox3));
}

void TmailBoxf::VyDBGrid1CellClick(const QModelIndex& index)
{
    const QModelIndex source = MailGroups->mapToSource(index);
    // Group rows map to an invalid index and are ignored, as is any click while the set is empty.
    if (!source.isValid() || VyQ->IsEmpty())
        return;
    // value() gives an empty field name for a column past the end, which matches no flag.
    const QString field = VyDBGrid1->kelModel()->columns().value(source.column()).FieldName;
    for (const QString& flag : m_flagColumns) {
        if (field.compare(flag, Qt::CaseInsensitive) != 0)
            continue;
        // SetRecNo counts from 1, while source rows count from 0. Edit and Post then write the
        // flipped value at once.
        VyQ->SetRecNo(source.row() + 1);
        VyQ->Edit();
        VyQ->SetValue(flag, KelFlippedMailFlag(VyQ->Value(flag).toString()));
        VyQ->Post();
        return;
    }
}

void TmailBoxf::followCurrent(const QModelIndex& current)
{
    const QModelIndex source = MailGroups->mapToSource(current);
    // Moves the record only while browsing, so a tree move cannot leave a record that is being
    // edited or inserted.
    if (source.isValid() && VyQ->State() == TKelSetState::Browse)
        VyQ->SetRecNo(source.row() + 1);
}

void TmailBoxf::showSubject()
{
    // The memo is emptied when the set is closed, empty or has no subject field.
    const bool shown = VyQ->Active() && !VyQ->IsEmpty() && VyQ->HasField(QStringLiteral("MAILSUBJECT"));
    DBMemo1->setPlainText(shown ? VyQ->AsString(QStringLiteral("MAILSUBJECT")) : QString());
}

void TmailBoxf::spanGroups()
{
    for (int group = 0; group < MailGroups->groupCount(); ++group)
        VyMailTree->setFirstColumnSpanned(group, QModelIndex(), true);
    VyMailTree->expandAll();
    // The grid's widths; a column the list adds (the running number) keeps its own.
    const TKelSetModel* columns = VyDBGrid1->kelModel();
    // Only positive widths are applied.
    for (int column = 0; column < columns->columnCount(); ++column)
        if (const int width = columns->columns().value(column).Width; width > 0)
            VyMailTree->setColumnWidth(column, width);
}

void TmailBoxf::ComboBox1Change()
{
    const std::optional<TMailColourScheme> scheme = KelMailColourScheme(ComboBox1->currentIndex());
    if (!scheme)
        return;
    // Gradient titles: from the fixed colour to the title's second colour where the scheme has one.
    const QString titleBackground =
        QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
            .arg(scheme->Fixed.name(),
                 (scheme->TitleSecond.isValid() ? scheme->TitleSecond : scheme->Fixed.lighter(110)).name());
    // Draws the scheme's line under every item, with the title line as a border left of each
    // header section.
    VyMailTree->setStyleSheet(
        QStringLiteral("QTreeView::item { border-bottom: 1px solid %1; }"
                       "QHeaderView::section { background: %2; border: 0px; border-left: 1px solid %3; }")
            .arg(scheme->Line.name(), titleBackground, scheme->TitleLine.name()));
    MailGroups->setGroupColour(scheme->GroupFont);
    // The cast relies on buildList having installed a TMailGroupDelegate on this tree.
    static_cast<TMailGroupDelegate*>(VyMailTree->itemDelegate())->LineColour = scheme->GroupLine;
    QPalette tree = VyMailTree->palette();
    // Without GroupPanel, the alternate rows keep the screen's own alternate colour.
    tree.setColor(QPalette::AlternateBase,
                  scheme->GroupPanel.isValid() ? scheme->GroupPanel : palette().color(QPalette::AlternateBase));
    VyMailTree->setPalette(tree);
    QPalette panel = VyPanel1->palette();
    panel.setColor(QPalette::Window, scheme->Panel.isValid() ? scheme->Panel : QPalette().color(QPalette::Base));
    VyPanel1->setPalette(panel);
    // Changing the delegate's line colour sends no signal, so the viewport is repainted by hand.
    VyMailTree->viewport()->update();
}
