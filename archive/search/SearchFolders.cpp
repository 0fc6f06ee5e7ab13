/*
 * Runs a paged search over archive files and folders. Search captures the boxes once in m_search
 * and reads the first PageRows rows. ShowMore reads the next page of that same captured search,
 * keyed on the last held row's order fields, and appends it to the open set. After each page,
 * showCount reads the row total carried in the rows and decides whether more can follow.
 * OpenSelectedFile sends the current row to the image editor, to the desktop or nowhere, by its
 * kind and where its content lives.
 */
#include "archive/search/SearchFolders.h"

#include "archive/StoredFileU.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/search/SearchQueryU.h"
#include "core/KelDialogsU.h"
#include "core/KelSetModelU.h"
#include "core/KelSetU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/lookup/KelLookUpU.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TFSearchFolders::FolderRefusal = QStringLiteral("هذا السجل يمثل مجلد... الرجاء اختيار ملف صورة لفتحه...");

QString KelSearchFlagText(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("غير معروف");
    if (value == QLatin1String("1"))
        return QStringLiteral("نعم");
    if (value == QLatin1String("0"))
        return QStringLiteral("لا");
    return QString();
}

namespace {
// The list's first item asks for either; the others for 0 and 1.
QVariant chosenFlag(const QComboBox* box)
{
    // Index 0 gives a null variant, meaning no filter. Index 1 gives 0 and index 2 gives 1. With
    // the lists below, "الملفــات فقط" asks for ISFOLDER 0 and "نعم، مخزن ضمن قاعدة البيانات" asks
    // for FILE_OR_LOB 1.
    return box->currentIndex() > 0 ? QVariant(box->currentIndex() - 1) : QVariant();
}

QComboBox* flagBox(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}
} // namespace

TFSearchFolders::TFSearchFolders(QWidget* parent) : TSearchScreen(parent)
{
    DMZProj = MakeProjectLookup();
    DMZProj->setObjectName(QStringLiteral("DMZProj"));
    // A found project is only remembered here, and criteria() decides whether it still counts.
    connect(DMZProj, &TKelLookEdit::OnFind, this, [this](QObject*, const QString& id) { m_project = id; });
    const auto edit = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    ename = edit("ename");
    enote = edit("enote");
    eFileName = edit("eFileName");
    eFilePath = edit("eFilePath");
    const QString all = QStringLiteral("الكـــــــــــــــل");
    combo_isfolder = flagBox(this, QStringLiteral("combo_isfolder"),
                             {all, QStringLiteral("الملفــات فقط"), QStringLiteral("المجلدات فقط")});
    combo_onDB =
        flagBox(this, QStringLiteral("combo_onDB"),
                {all, QStringLiteral("كلا، مخزن على نظام الملفات"), QStringLiteral("نعم، مخزن ضمن قاعدة البيانات")});
    AddCriterion(QStringLiteral("اسم مشروع الأرشفة:"), DMZProj);
    AddCriterion(QStringLiteral("اسم المستند:"), ename);
    AddCriterion(QStringLiteral("ملاحظات المستند:"), enote);
    AddCriterion(QStringLiteral("اسم الملف أو المجلد:"), eFileName);
    AddCriterion(QStringLiteral("مسار الملف أو المجلد:"), eFilePath);
    AddCriterion(QStringLiteral("ملف أم مجلد:"), combo_isfolder);
    AddCriterion(QStringLiteral("مخزن ضمن قاعدة البيانات:"), combo_onDB);

    BitBtn1 = AddCommand(QStringLiteral("بحث"), [this] { Search(); });
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = AddCommand(QStringLiteral("فتح الملف المحدد"), [this] { OpenSelectedFile(); });
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    MoreButton = AddCommand(QStringLiteral("المزيد"), [this] { ShowMore(); });
    MoreButton->setEnabled(false);
    RowCount = new QLabel(this);
    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*> {BitBtn1, BitBtn2, MoreButton, RowCount})
        buttons->addWidget(widget);
    buttons->addStretch();

    VyGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VyGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Body()->addWidget(CriteriaGroup());
    Body()->addLayout(buttons);
    Body()->addWidget(VyGrid1, 1);
}

void TFSearchFolders::PrepareScreen()
{
    Title = QStringLiteral("البحث عن ملفات مشاريع الأرشفة");
}

void TFSearchFolders::Search()
{
    // Columns are set before the first page opens. The criteria are captured so ShowMore continues
    // this search rather than what the boxes hold later.
    showColumns();
    m_search = criteria();
    const TSearchStatement page = KelFileSearchStatement(connection(), m_search, PageRows);
    VyQ->Close();
    VyQ->setCommandText(page.text);
    VyQ->Params = page.params;
    VyQ->Open();
    // On the first page every shown row was just read, so read and shown are equal.
    showCount(VyQ->RecordCount());
}

void TFSearchFolders::ShowMore()
{
    if (!VyQ->Active() || VyQ->IsEmpty())
        return;
    // The next page starts after the last held row's key. FetchMore adds its rows to those held,
    // so the rows read are the difference in count.
    const TSearchStatement page = KelFileSearchStatement(connection(), m_search, PageRows, lastRowKey());
    const int held = VyQ->RecordCount();
    VyQ->FetchMore(page.text, page.params);
    showCount(VyQ->RecordCount() - held);
}

TFileSearch TFSearchFolders::criteria() const
{
    TFileSearch criteria;
    // A project counts while its name is still in the box.
    if (!DMZProj->text().isEmpty())
        criteria.project = m_project;
    criteria.documentName = ename->text();
    criteria.documentNotes = enote->text();
    criteria.fileName = eFileName->text();
    criteria.filePath = eFilePath->text();
    criteria.isFolder = chosenFlag(combo_isfolder);
    criteria.onDatabase = chosenFlag(combo_onDB);
    return criteria;
}

TFileSearchKey TFSearchFolders::lastRowKey() const
{
    // The last held row carries the order position: project, document and file order names, then
    // ID.
    const int last = VyQ->RecordCount() - 1;
    const auto value = [this, last](const char* field) {
        return VyQ->RowValue(last, VyQ->FieldIndex(QLatin1String(field)));
    };
    return {value("MPARENTS").toString(), value("ORDER_DOC_NAME").toString(), value("ORDER_NAME").toString(),
            value("ID").toLongLong()};
}

void TFSearchFolders::showCount(int read)
{
    const int shown = VyQ->RecordCount();
    // Every page tells the count again; a page that adds nothing ends the list.
    const int total = shown == 0 ? 0 : VyQ->RowValue(shown - 1, VyQ->FieldIndex(QStringLiteral("ROW_TOTAL"))).toInt();
    const bool counted = total <= KelFileSearchCountCap;
    // More can follow only after a full page, and then only when the total is past the cap or
    // above what is shown. With a total of 120, pages of 50, 50 and 20 show 50, 100 and 120 rows.
    // The first two keep the button on and the 20-row page turns it off. With exactly 100, the
    // second page ends it.
    const bool more = read == PageRows && (!counted || total > shown);
    const QString of = counted ? QString::number(total) : QStringLiteral("أكثر من %1").arg(KelFileSearchCountCap);
    // The count is shown only while more rows can be read; otherwise the label is cleared.
    RowCount->setText(more ? QStringLiteral("%1 من أصل %2").arg(shown).arg(of) : QString());
    MoreButton->setEnabled(more);
}

void TFSearchFolders::showColumns()
{
    TKelModelColumn isFolder {QStringLiteral("ISFOLDER"), QStringLiteral("الملف أو المجلد|هل هو مجلد؟"), 50};
    isFolder.ShowAs = KelSearchFlagText;
    TKelModelColumn onDatabase {QStringLiteral("FILE_OR_LOB"), QStringLiteral("الملف أو المجلد|مخزن في قاعدة البيانت؟"),
                                50};
    onDatabase.ShowAs = KelSearchFlagText;
    VyGrid1->setColumns({{QStringLiteral("MPARENTS"), QStringLiteral("مشروع الأرشفة"), 200},
                         {QStringLiteral("DOC_NAME"), QStringLiteral("المستند العام|اسم"), 100},
                         {QStringLiteral("DOC_NOTES"), QStringLiteral("المستند العام|ملاحظات"), 100},
                         {QStringLiteral("NAME"), QStringLiteral("الملف أو المجلد|اسم"), 100},
                         {QStringLiteral("PATH"), QStringLiteral("الملف أو المجلد|المسار"), 200},
                         {QStringLiteral("FILE_MIME"), QStringLiteral("الملف أو المجلد|نوع"), 60},
                         {QStringLiteral("FILE_EXT"), QStringLiteral("الملف أو المجلد|لاحقة"), 50},
                         isFolder,
                         onDatabase});
}

void TFSearchFolders::OpenSelectedFile()
{
    if (!VyQ->Active() || VyQ->IsEmpty())
        return;
    // Any ISFOLDER above 0 marks a folder, which brings only the refusal message.
    if (VyQ->Value(QStringLiteral("ISFOLDER")).toInt() > 0) {
        KelDialogs().message(this, TKelDialogs::Kind::Information, QString(), FolderRefusal);
        return;
    }
    const QVariant file = VyQ->Value(QStringLiteral("ID"));
    // FILE_OR_LOB above 0 means the content is held in the database rather than at PATH.
    const bool onDatabase = VyQ->Value(QStringLiteral("FILE_OR_LOB")).toInt() > 0;
    // A type the image editor does not take opens with the desktop program only when its content
    // is in the database. Such a file kept on the file system opens nothing.
    if (!KelOpensInImageEditor(VyQ->AsString(QStringLiteral("FILE_MIME")))) {
        if (onDatabase) // no notice that it is not a picture here, unlike the workspace
            KelStoredFile::OpenWithDesktop(this, connection(), file, KelStoredFile::ContentStatement,
                                           VyQ->AsString(QStringLiteral("NAME")),
                                           VyQ->AsString(QStringLiteral("FILE_EXT")));
        return;
    }
    // Images open in a modal editor, from the database by file ID and DOCID, or from the stored
    // path.
    TEditImageForm editor(this, &connection());
    if (onDatabase)
        editor.OpenArchiveImage(file, VyQ->Value(QStringLiteral("DOCID")));
    else
        editor.OpenImageFile(VyQ->AsString(QStringLiteral("PATH")));
    KelDialogs().exec(editor);
}
