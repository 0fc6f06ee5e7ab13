/*
 * Builds the sample archive inside one transaction. TSampleArchive::fill first checks that the
 * archive is empty and renders four scanned pages. It then writes projects, templates, documents
 * with their files, template rows and search text, then versions, annotations and mail. Project
 * keys go into m_projects in SampleProjects order, so the index tables below (parents, template
 * projects, document projects) turn into keys through it. File rows and full-text rows gather in
 * two batches shared by all documents, and m_images collects every image file for the annotations.
 * KelFillSampleArchive runs all of this under an application user and gives the caller's user back
 * whether fill succeeds or throws.
 */
#include "archive/sample/SampleArchiveU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/BatchInsertU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "archive/sample/SampleFilesU.h"
#include "archive/TemplateInstallerU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"

#include <QDate>

namespace {

struct TSampleProject {
    const char* name;
    int parent; // index of the parent in SampleProjects, -1 at the top
};
// Every parent index is smaller than its child's. addProjects relies on this: it looks up the
// parent's key in m_projects while adding the child. Two roots, 0 and 6, each head a tree three
// levels deep.
const TSampleProject SampleProjects[] = {
    {"وزارة المالية", -1},          {"مديرية الموازنة", 0},      {"موازنة 2023", 1},    {"موازنة 2024", 1},
    {"مديرية الموارد البشرية", 0},  {"ملفات الموظفين", 4},       {"الشؤون القانونية", -1}, {"العقود", 6},
    {"عقود التوريد", 7},            {"عقود الصيانة", 7},         {"القضايا", 6},        {"قضايا 2024", 10}};
constexpr int LetterProject = 0;   // the letter template covers the ministry's whole subtree
constexpr int ContractProject = 7; // the contract template covers the contracts below the legal affairs
// Documents take these project indexes in turn by document number (i % 8). Through
// templateProjectOf, 1, 2, 3 and 5 fall under the letter template, 7, 8 and 9 under the contract
// template, and 11 under neither, so documents in 11 get no template data.
const int DocumentProjects[] = {2, 3, 5, 8, 9, 11, 1, 7};
constexpr int DocumentCount = 50;

// Each BindTo here names a column that addTemplateData fills, in the table given by the form's
// TableName.
const char* LetterTemplate = R"({
  "ctrls": [
    {"CtrlType": "form", "Properties": {"Caption": "مراسلة", "TableName": "TPL_LETTER", "Label": "بيانات الكتاب"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "رقم الكتاب", "BindTo": "LETTER_NO", "X": 0, "Y": 0}},
    {"CtrlType": "date", "Properties": {"Label": "تاريخ الكتاب", "BindTo": "LETTER_DATE", "X": 0, "Y": 0}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "الجهة المرسلة", "BindTo": "SENDER", "X": 0, "Y": 0}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "الموضوع", "BindTo": "SUBJECT", "X": 0, "Y": 0}},
    {"CtrlType": "number", "Properties": {"Label": "عدد الصفحات", "BindTo": "PAGES", "X": 0, "Y": 0}}
  ]
})";

// The grid's BindTo names the detail table TPL_CONTRACT_PAY, whose rows addTemplateData links to
// the contract through MASTERID.
const char* ContractTemplate = R"({
  "ctrls": [
    {"CtrlType": "form", "Properties": {"Caption": "عقد", "TableName": "TPL_CONTRACT", "Label": "بيانات العقد"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "الطرف الثاني", "BindTo": "PARTY"}},
    {"CtrlType": "date", "Properties": {"Label": "تاريخ التوقيع", "BindTo": "SIGNED_ON"}},
    {"CtrlType": "number", "Properties": {"Label": "قيمة العقد", "BindTo": "AMOUNT"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "مدة العقد", "BindTo": "DURATION"}},
    {"CtrlType": "grid", "Properties": {"Label": "دفعات العقد", "BindTo": "TPL_CONTRACT_PAY", "DataColumns": [
      {"label": "تاريخ الاستحقاق", "bindto": "DUE_DATE"},
      {"label": "المبلغ", "bindto": "PAY_AMOUNT"},
      {"label": "مدفوعة؟", "bindto": "PAID"}]}}
  ]
})";

// Cycles through the list by index, so i = 7 on a five-item list gives the item at 2.
QString pick(const QStringList& list, int i)
{
    return list.at(i % list.size());
}

// The flag columns written here take the text yes or no.
QString yesNo(bool yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

// An image file written by addFileRow, kept so addAnnotations can place marks on it.
struct TSampleFile {
    qlonglong id;
    QString mime;
};

class TSampleArchive {
public:
    explicit TSampleArchive(TKelConnection& connection) : m_connection(connection) {}
    void fill();

private:
    void refuseFilledArchive();
    void addProjects();
    void addTemplates();
    void addDocuments();
    void addDocumentFiles(int index, qlonglong document, qlonglong project);
    qlonglong addFileRow(qlonglong document, qlonglong project, const QVariant& parent, const QString& name,
                         const QString& mime, const QString& extension, const QByteArray& content);
    void addTemplateData(int index, qlonglong document, int templateProject);
    void addVersions();
    void addAnnotations();
    void addMail();
    int templateProjectOf(int projectIndex) const;

    TKelConnection& m_connection;
    // Keys of SampleProjects in the same order, so m_projects.at(i) is the key of project i.
    QList<qlonglong> m_projects;
    // The four scanned TIFF pages rendered by fill before the transaction, reused by page number
    // modulo four.
    QList<QByteArray> m_pages;
    // Every file whose MIME type starts with image/, in the order written.
    QList<TSampleFile> m_images;
    // Built by fill once the transaction is open and shared by every document; fill flushes both
    // after addDocuments.
    std::optional<TKelBatchInsert> m_files;
    std::optional<TKelBatchInsert> m_fullText;
};

// Runs before any page is rendered or any transaction opened, so a filled archive is refused with
// nothing written. The table name serves only the error message; the check itself is the
// KelArchiveStore function paired with it.
void TSampleArchive::refuseFilledArchive()
{
    // The general template at the top level comes with every new archive.
    for (const auto& [table, holdsRows] : {std::pair{"VYPROJECTS", &KelArchiveStore::hasProjects},
                                           std::pair{"T_METADATA", &KelArchiveStore::hasProjectTemplates}}) {
        if (holdsRows(m_connection))
            throw EKelError(QStringLiteral("الأرشيف ليس فارغاً (الجدول %1 فيه بيانات)، ولا يُضاف إليه الأرشيف التجريبي")
                                .arg(QLatin1String(table)));
    }
}

// Each key is taken in SampleProjects order and appended at once, so a child's parent key is
// already in m_projects; top-level projects get a null PRNT.
void TSampleArchive::addProjects()
{
    TKelBatchInsert projects(m_connection, QStringLiteral("VYPROJECTS"), {QStringLiteral("ID"), QStringLiteral("PRNT"), QStringLiteral("NAME")});
    for (const TSampleProject& project : SampleProjects) {
        m_projects << KelNextKey(m_connection);
        projects.add({m_projects.last(), project.parent < 0 ? QVariant() : QVariant(m_projects.at(project.parent)),
                      QString::fromUtf8(project.name)});
    }
    projects.flush();
}

void TSampleArchive::addTemplates()
{
    TKelTemplateInstaller installer(m_connection);
    // The definition is attached by the project's key as text. The letter template goes on root 0
    // and the contract template on index 7, matching the projects templateProjectOf stops at.
    installer.create(TKelTemplateDefinition::parse(QString::fromUtf8(LetterTemplate)), QString::number(m_projects.at(LetterProject)));
    installer.create(TKelTemplateDefinition::parse(QString::fromUtf8(ContractTemplate)),
                     QString::number(m_projects.at(ContractProject)));
}

// Walks from a project up through its parents and stops at the first one holding a template. For
// index 5 the walk is 5, 4, 0 and returns LetterProject; for 11 it is 11, 10, 6 and ends at -1,
// meaning no template.
int TSampleArchive::templateProjectOf(int projectIndex) const
{
    for (int i = projectIndex; i >= 0; i = SampleProjects[i].parent)
        if (i == LetterProject || i == ContractProject)
            return i;
    return -1;
}

// A null content marks a folder: the row gets ISFOLDER 1, the text null for MIME type and
// extension, and a null BIN_ON_DB. Values follow the column order set in fill, so a column added
// there needs its value at the same place here.
qlonglong TSampleArchive::addFileRow(qlonglong document, qlonglong project, const QVariant& parent, const QString& name,
                                     const QString& mime, const QString& extension, const QByteArray& content)
{
    const qlonglong id = KelNextKey(m_connection);
    const bool folder = content.isNull();
    m_files->add({id, project, document, folder ? 1 : 0, name, KelArchiveStore::InDatabasePath, parent, 1,
                  folder ? QStringLiteral("null") : mime, folder ? QStringLiteral("null") : extension,
                  folder ? QVariant() : QVariant(content)});
    // Folders pass an empty MIME type and so never join m_images.
    if (mime.startsWith(QLatin1String("image/")))
        m_images << TSampleFile{id, mime};
    return id;
}

// Each document gets a top-level folder holding one or two TIFF pages, then loose files chosen by
// remainders of the index. Index 0 gets one page (m_pages[0]) and a JPEG. Index 1 gets pages
// m_pages[1] and m_pages[2] and a PNG. Index 2 gets one page and a PDF titled Document 3. Index 3
// gets pages m_pages[3] and m_pages[0], a JPEG and a text file.
void TSampleArchive::addDocumentFiles(int index, qlonglong document, qlonglong project)
{
    const qlonglong folder = addFileRow(document, project, QVariant(), QStringLiteral("الصفحات الممسوحة"), QString(),
                                        QString(), QByteArray());
    for (int page = 0; page < 1 + index % 2; ++page)
        addFileRow(document, project, folder, QStringLiteral("صفحة %1.tif").arg(page + 1), QStringLiteral("image/tiff"),
                   QStringLiteral("tif"), m_pages.at((index + page) % m_pages.size()));
    if (index % 3 == 0)
        addFileRow(document, project, QVariant(), QStringLiteral("صورة الموقع.jpg"), QStringLiteral("image/jpeg"),
                   QStringLiteral("jpg"), KelSampleFiles::photoJpeg(index % 3));
    if (index % 4 == 1)
        addFileRow(document, project, QVariant(), QStringLiteral("مخطط.png"), QStringLiteral("image/png"),
                   QStringLiteral("png"), KelSampleFiles::diagramPng(index % 2));
    if (index % 5 == 2)
        addFileRow(document, project, QVariant(), QStringLiteral("نسخة إلكترونية.pdf"), QStringLiteral("application/pdf"),
                   QStringLiteral("pdf"), KelSampleFiles::pdf(QStringLiteral("Document %1").arg(index + 1)));
    if (index % 7 == 3)
        addFileRow(document, project, QVariant(), QStringLiteral("مذكرة.txt"), QStringLiteral("text/plain"),
                   QStringLiteral("txt"), KelSampleFiles::textFile(QStringLiteral("مذكرة رقم %1").arg(index + 1)));
}

// Writes one row, keyed by the document's own ID, into the template's table; each batch here is
// built and flushed within the call. The date moves 13 days further per document from a fixed
// start.
void TSampleArchive::addTemplateData(int index, qlonglong document, int templateProject)
{
    const QDate signedOn = QDate(2023, 1, 15).addDays(index * 13);
    if (templateProject == LetterProject) {
        TKelBatchInsert letters(m_connection, QStringLiteral("TPL_LETTER"),
                                {QStringLiteral("ID"), QStringLiteral("LETTER_NO"), QStringLiteral("LETTER_DATE"),
                                 QStringLiteral("SENDER"), QStringLiteral("SUBJECT"), QStringLiteral("PAGES")});
        // PAGES repeats 1 + index % 2, the count of TIFF pages addDocumentFiles gave the same
        // document.
        letters.add({document, QStringLiteral("%1/م/%2").arg(100 + index).arg(signedOn.year()), signedOn,
                     pick({QStringLiteral("ديوان الوزير"), QStringLiteral("مديرية المالية"), QStringLiteral("هيئة الرقابة"),
                           QStringLiteral("مديرية الموارد البشرية")}, index),
                     pick({QStringLiteral("اعتماد الموازنة"), QStringLiteral("تعيين موظف"), QStringLiteral("طلب إجازة"),
                           QStringLiteral("صرف مستحقات"), QStringLiteral("تدقيق الحسابات")}, index),
                     1 + index % 2});
        letters.flush();
        return;
    }
    // Index 3 (project 8) signs 39 days after the start, with AMOUNT 30250 and DURATION 6. The
    // expression index % 3 * 6 groups as (index % 3) * 6, giving 6, 12 or 18 months.
    TKelBatchInsert contracts(m_connection, QStringLiteral("TPL_CONTRACT"),
                              {QStringLiteral("ID"), QStringLiteral("PARTY"), QStringLiteral("SIGNED_ON"),
                               QStringLiteral("AMOUNT"), QStringLiteral("DURATION")});
    contracts.add({document, pick({QStringLiteral("شركة النور للتجارة"), QStringLiteral("مؤسسة الأمل للصيانة"),
                                   QStringLiteral("شركة الرافدين للتوريدات")}, index),
                   signedOn, 25000 + index * 1750, QStringLiteral("%1 شهراً").arg(6 + index % 3 * 6)});
    contracts.flush();
    TKelBatchInsert payments(m_connection, QStringLiteral("TPL_CONTRACT_PAY"),
                             {QStringLiteral("ID"), QStringLiteral("MASTERID"), QStringLiteral("DUE_DATE"),
                              QStringLiteral("PAY_AMOUNT"), QStringLiteral("PAID")});
    // Payment rows take fresh keys and point at the contract through MASTERID. Dates and amounts
    // go in as text, dates as dd/MM/yyyy. Index 3 gets three payments, due 3, 6 and 9 months after
    // signing, of 5000, 7500 and 10000; only the first is marked paid.
    for (int i = 0; i < 2 + index % 2; ++i)
        payments.add({KelNextKey(m_connection), document, signedOn.addMonths(3 * (i + 1)).toString(QStringLiteral("dd/MM/yyyy")),
                      QString::number(5000 + 2500 * i), i == 0 ? QStringLiteral("نعم") : QStringLiteral("لا")});
    payments.flush();
}

// Writes the 50 documents in one batch, and for each of them its files, its template data and one
// full-text row. Search texts are refreshed only after documents.flush, when every document row is
// in the table.
void TSampleArchive::addDocuments()
{
    TKelBatchInsert documents(m_connection, QStringLiteral("VYPROJ_DOCS"),
                              {QStringLiteral("ID"), QStringLiteral("PROJID"), QStringLiteral("NAME"), QStringLiteral("NO"),
                               QStringLiteral("NOTES"), QStringLiteral("ZSTATUSID"), QStringLiteral("ZSECRETID"),
                               QStringLiteral("ISDELETED"), QStringLiteral("ISACTIVE")});
    QList<qlonglong> written;
    for (int i = 0; i < DocumentCount; ++i) {
        // Document i goes to DocumentProjects[i % 8], so documents 0, 8, 16 and so on land in
        // project 2.
        const int projectIndex = DocumentProjects[i % std::size(DocumentProjects)];
        const qlonglong project = m_projects.at(projectIndex);
        const qlonglong document = KelNextKey(m_connection);
        const int templateProject = templateProjectOf(projectIndex);
        // The name follows the template reached from the project: letters are numbered from 100,
        // contracts and the remaining documents from 1.
        const QString name = templateProject == LetterProject ? QStringLiteral("كتاب رقم %1 بشأن %2").arg(100 + i).arg(
                                 pick({QStringLiteral("اعتماد الموازنة"), QStringLiteral("تعيين موظف"), QStringLiteral("طلب إجازة"),
                                       QStringLiteral("صرف مستحقات"), QStringLiteral("تدقيق الحسابات")}, i))
                           : templateProject == ContractProject ? QStringLiteral("عقد رقم %1").arg(i + 1)
                                                                : QStringLiteral("قضية رقم %1/2024").arg(i + 1);
        // The fourth note is empty, so documents 3, 7, 11 and so on carry no note. In the row
        // below, ISACTIVE is no for every ninth document from 0 (0, 9, ..., 45).
        const QString notes = pick({QStringLiteral("أصل الوثيقة محفوظ في الخزانة"), QStringLiteral("نسخة مصدقة"),
                                    QStringLiteral("بانتظار توقيع المدير"), QString()}, i);
        // Status and secrecy cycle at different paces, so every pairing occurs.
        documents.add({document, project, name, QString::number(1000 + i), notes, 1 + i % 4, 5 + i / 4 % 4,
                       QStringLiteral("no"), yesNo(i % 9 != 0)});
        addDocumentFiles(i, document, project);
        // Documents in project 11 have templateProject -1 and get no template row.
        if (templateProject >= 0)
            addTemplateData(i, document, templateProject);
        // Kept for the search-text refresh after the loop.
        written << document;
        // One full-text row per document, linked by MASTERID, naming the document and its project.
        m_fullText->add({KelNextKey(m_connection), QStringLiteral("نص الصفحات"),
                         QStringLiteral("تتضمن هذه الوثيقة %1 وقد أحيلت إلى %2 للاطلاع واتخاذ ما يلزم")
                             .arg(name, QString::fromUtf8(SampleProjects[projectIndex].name)),
                         document});
    }
    documents.flush();
    TKelSearchTextWriter searchTexts(m_connection);
    for (const qlonglong document : std::as_const(written))
        searchTexts.refresh(document);
}

// Reads the TIFF files back from the store, so it needs the file rows flushed, which fill does
// first.
void TSampleArchive::addVersions()
{
    // Earlier contents of a few pages: keep the current content as a
    // version, then give the file a newer page.
    const QList<qlonglong> files = KelArchiveStore::tiffFiles(m_connection).mid(0, 6);
    // Files 0, 2 and 4 get two versions, and 1, 3 and 5 get one. Each copy is taken before
    // setFileContent, so the versions hold the older page, and file i then gets m_pages[(i + 1) %
    // 4].
    for (int i = 0; i < files.size(); ++i) {
        KelArchiveStore::copyFileToVersions(m_connection, files.at(i));
        if (i % 2 == 0) // two versions for some
            KelArchiveStore::copyFileToVersions(m_connection, files.at(i));
        KelArchiveStore::setFileContent(m_connection, files.at(i), m_pages.at((i + 1) % m_pages.size()));
    }
}

void TSampleArchive::addAnnotations()
{
    TKelBatchInsert marks(m_connection, QStringLiteral("VYPROJ_DOCS_FILES_ANNOTATION"),
                          {QStringLiteral("ID"), QStringLiteral("DOC_FILEID"), QStringLiteral("ZANNOTATION_TYPE_ID"),
                           QStringLiteral("LEFTX"), QStringLiteral("TOPX"), QStringLiteral("RIGHTX"), QStringLiteral("BOTTOMX"),
                           QStringLiteral("VISIBLEX"), QStringLiteral("ANNOTATION_COLOR"), QStringLiteral("TEXT"),
                           QStringLiteral("TEXT_LENGTH"), QStringLiteral("FONT_NAME"), QStringLiteral("FONT_NAME_LENGTH"),
                           QStringLiteral("FONT_SIZE"), QStringLiteral("FONT_COLOR"), QStringLiteral("ISBOLD"),
                           QStringLiteral("ISITALIC"), QStringLiteral("ISUNDERLINE"), QStringLiteral("ISSTRIKEOUT"),
                           QStringLiteral("ISHIGHLIGHT"), QStringLiteral("ISFILLED"), QStringLiteral("PENWIDTH"),
                           QStringLiteral("LINE_SIZE"), QStringLiteral("LINE_ORIENTATION"), QStringLiteral("IMAGE_TRANSPARENT"),
                           QStringLiteral("FDATA")});
    const QVariant none;
    const QString font = QStringLiteral("Arial");
    const QByteArray stamp = KelSampleFiles::stampBitmap();
    // Two marks of each kind (note, rectangle, line, text, picture) on the first image files.
    for (int i = 0; i < 10 && i < m_images.size(); ++i) {
        // kind cycles from 1 to 5 over i, so i and i + 5 share a kind. For i = 3, kind 4 sits at
        // left 130, top 120, with right 525 and bottom 215.
        const int kind = 1 + i % 5;
        const int left = 40 + 30 * i, top = 60 + 20 * i;
        // Only i = 6 is a black box: the second rectangle, drawn with colour 0 and no ISHIGHLIGHT,
        // while the rectangle at i = 1 stays highlighted.
        const bool blackBox = kind == 2 && i >= 5;
        const QString text = kind == 1 ? QStringLiteral("يرجى المراجعة") : QStringLiteral("سري");
        // Notes and text marks carry text, font, size and style values, and the other kinds leave
        // those columns null; FONT_NAME_LENGTH is set for notes only.
        const bool written = kind == 1 || kind == 4;
        // Values follow the 26 columns of marks in order, so a column added above needs its value
        // at the same position here.
        marks.add({KelNextKey(m_connection), m_images.at(i).id, kind, left, top, left + (kind == 4 ? 395 : 195),
                   top + (kind == 4 ? 95 : 195), 1,
                   kind == 1 || kind == 4 ? 65535 : kind == 2 ? (blackBox ? 0 : 65280) : kind == 3 ? 8388608 : 0,
                   written ? QVariant(text) : none, written ? QVariant(text.size()) : none, written ? QVariant(font) : none,
                   kind == 1 ? QVariant(font.size()) : none, written ? QVariant(12) : none,
                   written ? QVariant(kind == 4 ? 255 : 0) : none, written ? QVariant(kind == 4 ? 1 : 0) : none,
                   written ? QVariant(0) : none, written ? QVariant(0) : none, written ? QVariant(0) : none,
                   kind == 2 && !blackBox ? QVariant(1) : none, kind == 2 ? QVariant(1) : none,
                   kind == 2 ? QVariant(4) : none, kind == 3 ? QVariant(4) : none,
                   kind == 3 ? QVariant(3) : none, // the default diagonal: rows keep the orientation code + 1
                   kind == 5 ? QVariant(1) : none, kind == 5 ? QVariant(stamp) : none});
    }
    marks.flush();
}

// Thirty messages whose fields cycle through lists of different lengths (3, 4, 6), dated five days
// apart. Each subject repeats the title and carries reference 500 + i. Attachment is yes when i %
// 4 == 0, read on even i, important when i % 5 == 0, marked when i % 3 == 1.
void TSampleArchive::addMail()
{
    TKelBatchInsert mail(m_connection, QStringLiteral("MAIL"),
                         {QStringLiteral("ID"), QStringLiteral("MAILFROM"), QStringLiteral("MAILTO"), QStringLiteral("MAILTILE"),
                          QStringLiteral("MAILSUBJECT"), QStringLiteral("MAILDATE"), QStringLiteral("MAILATTACHEMENT"),
                          QStringLiteral("MAILISREAD"), QStringLiteral("MAILISIMPORTANT"), QStringLiteral("MAILISMARKED")});
    const QStringList recipients = {QStringLiteral("أحمد"), QStringLiteral("فاطمة"), QStringLiteral("خالد")};
    const QStringList senders = {QStringLiteral("مدير الدائرة"), QStringLiteral("قسم الأرشيف"), QStringLiteral("الشؤون القانونية"),
                                 QStringLiteral("الموارد البشرية")};
    const QStringList titles = {QStringLiteral("طلب وثائق"), QStringLiteral("تذكير بموعد"), QStringLiteral("إحالة كتاب"),
                                QStringLiteral("تعميم"), QStringLiteral("استفسار"), QStringLiteral("تقرير شهري")};
    for (int i = 0; i < 30; ++i)
        mail.add({KelNextKey(m_connection), pick(senders, i), pick(recipients, i), pick(titles, i),
                  QStringLiteral("%1: يرجى الاطلاع على المرفقات وإفادتنا بالرأي قبل نهاية الأسبوع. الرقم المرجعي %2.")
                      .arg(pick(titles, i))
                      .arg(500 + i),
                  QDate(2024, 1, 7).addDays(i * 5), yesNo(i % 4 == 0), yesNo(i % 2 == 0), yesNo(i % 5 == 0),
                  yesNo(i % 3 == 1)});
    mail.flush();
}

// The four pages are rendered before the transaction opens, so image work stays outside it.
// Templates need the project keys, and versions read file rows back, so the file batch is flushed
// before them. commit is reached only if no step threw.
void TSampleArchive::fill()
{
    refuseFilledArchive();
    for (int seed = 1; seed <= 4; ++seed)
        m_pages << KelSampleFiles::scannedPageTiff(seed);

    TKelTransaction transaction(m_connection);
    m_files.emplace(m_connection, QStringLiteral("VYPROJ_DOCS_FOLDERS"),
                    QStringList{QStringLiteral("ID"), QStringLiteral("PROJID"), QStringLiteral("DOCID"), QStringLiteral("ISFOLDER"),
                                QStringLiteral("NAME"), QStringLiteral("PATH"), QStringLiteral("PRNT"), QStringLiteral("FILE_OR_LOB"),
                                QStringLiteral("FILE_MIME"), QStringLiteral("FILE_EXT"), QStringLiteral("BIN_ON_DB")},
                    20);
    m_fullText.emplace(m_connection, QStringLiteral("FULLSEARCH_MASTER"),
                       QStringList{QStringLiteral("ID"), QStringLiteral("MTNAME"), QStringLiteral("MTEXT"), QStringLiteral("MASTERID")});
    addProjects();
    addTemplates();
    addDocuments();
    m_files->flush();
    m_fullText->flush();
    addVersions();
    addAnnotations();
    addMail();
    transaction.commit();
}
} // namespace

// Sets the built-in administrator as application user only when none is set. It puts the previous
// user back on both the normal and the throwing path, so the connection leaves as it came.
void KelFillSampleArchive(TKelConnection& connection)
{
    const QString previousUser = connection.applicationUser();
    if (previousUser.isEmpty())
        connection.setApplicationUser(QStringLiteral("المدير"));
    try {
        TSampleArchive(connection).fill();
    } catch (...) {
        connection.setApplicationUser(previousUser);
        throw;
    }
    connection.setApplicationUser(previousUser);
}
