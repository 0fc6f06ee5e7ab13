/*
 * Builds the templates screen: an upper grid over the templates statement and a lower grid over
 * the selected template's fields, both read-only, plus a bar of word buttons for seven commands.
 * Each command reads the selected row through requireTemplate, opens a dialog (designer, project
 * choice or file name), hands the work to TTemplateDesignStore on the process's default
 * connection, and reselects the resulting template with showTemplate. A cancelled dialog ends a
 * command by throwing EKelAbort; a missing selection or connection throws an error carrying its
 * message.
 */
#include "archive/templates/DocTemplatesU.h"

#include "archive/TemplateUnit.h"
#include "archive/templates/TemplateDesignStoreU.h"
#include "archive/templates/TemplateDesignerU.h"
#include "base/KelErrorU.h"
#include "core/KelDialogsU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

const QString TDocTemplatesf::ScreenTitle = QStringLiteral("قوالب المستندات");
const QString TDocTemplatesf::FileFilter = QStringLiteral("قوالب المستندات (*.json)");

namespace {
const QString NoTemplateChosen = QStringLiteral("اختر قالباً من القائمة أولاً");
const QString FieldsTitle = QStringLiteral("حقول القالب");
} // namespace

TDocTemplatesf::TDocTemplatesf(QWidget* parent) : TVyPG2F(parent)
{
    setObjectName(QStringLiteral("DocTemplatesf"));
    // Both sets are bound to a connection and archive user only when a default connection exists
    // at construction; otherwise they are left unbound here.
    if (TKelConnection* db = TKelConnection::processDefault()) {
        for (TKelSet* set : {VyQ, VyQ2}) {
            set->setKelServerDB(db);
            set->setKelUser(db->names().archive);
        }
    }
    VyQ->setStatement(QStringLiteral("designer.templates"));
    VyQ2->setStatement(QStringLiteral("designer.template_fields"));
    VyGrid1->setColumns({{QStringLiteral("TABLE_NAME_AR"), QStringLiteral("القالب"), 180, true},
                         {QStringLiteral("TABLE_NAME"), QStringLiteral("جدول البيانات"), 160, true},
                         {QStringLiteral("PROJNAME"), QStringLiteral("المشروع"), 160, true},
                         {QStringLiteral("VYCRT_DAT"), QStringLiteral("التاريخ"), 140, true},
                         {QStringLiteral("ID"), QStringLiteral("الرقم"), 70, true}});
    VyGrid2->setColumns({{QStringLiteral("NAME_AR"), QStringLiteral("الحقل"), 200, true},
                         {QStringLiteral("NAME"), QStringLiteral("اسم العمود"), 200, true}});
    VyGrid1->setReadOnly(true);
    VyGrid2->setReadOnly(true);
    // Each scroll of the templates set calls FollowMaster with the detail key "template" taken
    // from the ID column; AfterOpen reuses the same handler so the first row shown after opening
    // gets that call too.
    VyQ->AfterScroll = [this](TKelSet&) {
        FollowMaster(QStringLiteral("template"), QStringLiteral("ID"), FieldsTitle);
    };
    VyQ->AfterOpen = VyQ->AfterScroll;

    const QList<std::pair<QString, void (TDocTemplatesf::*)()>> commands {
        {QStringLiteral("جديد"), &TDocTemplatesf::NewTemplate},
        {QStringLiteral("تعديل"), &TDocTemplatesf::EditTemplate},
        {QStringLiteral("نسخ"), &TDocTemplatesf::CopyTemplate},
        {QStringLiteral("إسناد إلى مشروع"), &TDocTemplatesf::AssignTemplate},
        {QStringLiteral("إيقاف"), &TDocTemplatesf::RetireTemplate},
        {QStringLiteral("تصدير"), &TDocTemplatesf::ExportTemplate},
        {QStringLiteral("استيراد"), &TDocTemplatesf::ImportTemplate}};
    for (const auto& [caption, command] : commands) {
        TKelAction* action = VyRActions->AddAction(TKelActionType::act_Custom, caption);
        action->setShortcut(QKeySequence());
        action->BtnShowCaption = true; // a command of words, as the workspace's
        action->BtnWidth = 110;
        // The init-capture copies the member pointer into each handler, so every button keeps its
        // own command after the loop's list is gone.
        action->OnHandle = [this, run = command](QObject*, bool&, QString&) {
            (this->*run)();
        };
    }
    // Built once, after all seven actions are added, so every command appears on the bar.
    VyRActions->BuildBar();
}

void TDocTemplatesf::PrepareScreen()
{
    Title = ScreenTitle;
}

TKelConnection& TDocTemplatesf::connection() const
{
    // Fetched afresh on each call rather than kept, so a command fails with EKelDBError at the
    // moment it needs the database if none is open.
    TKelConnection* db = TKelConnection::processDefault();
    if (!db)
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *db;
}

QString TDocTemplatesf::currentTemplate() const
{
    // Empty when the set is closed or has no rows; otherwise the ID column read as text.
    return VyQ->Active() && !VyQ->IsEmpty() ? VyQ->AsString(QStringLiteral("ID")) : QString();
}

QString TDocTemplatesf::requireTemplate() const
{
    const QString key = currentTemplate();
    if (key.isEmpty())
        throw EKelError(NoTemplateChosen);
    return key;
}

// Edit and Copy pass the stored definition text; New passes an empty text, so the designer starts
// blank without SetDesign. The project handed to the designer is the current row's PROJID, or an
// empty QVariant when the set has no rows. Only an accepted designer leads to the refresh and
// reselection of its saved key.
bool TDocTemplatesf::design(const QString& json, const QString& edited)
{
    TTemplateDesignerForm designer(connection(), this);
    if (!json.isEmpty())
        designer.SetDesign(TTemplateDesign::FromJson(json), edited,
                           VyQ->IsEmpty() ? QVariant() : VyQ->Value(QStringLiteral("PROJID")));
    if (KelDialogs().exec(designer) != QDialog::Accepted)
        return false;
    showTemplate(designer.SavedKey());
    return true;
}

void TDocTemplatesf::NewTemplate()
{
    if (!design(QString(), QString()))
        throw EKelAbort(); // nothing saved: no success to report
}

void TDocTemplatesf::EditTemplate()
{
    const QString key = requireTemplate();
    if (!design(ReadTemplateText(connection(), key), key))
        throw EKelAbort();
}

// Differs from EditTemplate only in passing an empty edited key to the designer.
void TDocTemplatesf::CopyTemplate()
{
    const QString key = requireTemplate();
    if (!design(ReadTemplateText(connection(), key), QString()))
        throw EKelAbort();
}

// A cancelled choice throws EKelAbort rather than returning, so callers proceed only with a chosen
// project; the value is the combo's item data for the selected entry, as filled by
// KelFillProjectBox.
QVariant TDocTemplatesf::chooseProject(const QString& caption)
{
    // The layout, combo and buttons are parented to this stack dialog and are destroyed with it
    // when the method returns.
    QDialog dialog(this);
    dialog.setWindowTitle(caption);
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QFormLayout(&dialog);
    auto* projects = new QComboBox(&dialog);
    projects->setObjectName(QStringLiteral("ProjectBox"));
    KelFillProjectBox(*projects, connection());
    layout->addRow(QStringLiteral("المشروع"), projects);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (KelDialogs().exec(dialog) != QDialog::Accepted)
        throw EKelAbort();
    return projects->currentData();
}

void TDocTemplatesf::AssignTemplate()
{
    const QString key = requireTemplate();
    const QVariant project = chooseProject(QStringLiteral("إسناد القالب إلى مشروع"));
    // Assign returns the key of the new template row created for the project, and that row is the
    // one reselected.
    showTemplate(TTemplateDesignStore(connection()).Assign(key, project));
}

void TDocTemplatesf::RetireTemplate()
{
    const QString key = requireTemplate();
    TTemplateDesignStore(connection()).Retire(key);
    // Retiring keeps the template's key, so the same row is located again after the refresh.
    showTemplate(key.toLongLong());
}

void TDocTemplatesf::ExportTemplate()
{
    const QString key = requireTemplate();
    // An empty file name means the save dialog was cancelled.
    const QString file = KelDialogs().saveFileName(this, QStringLiteral("تصدير القالب"), QString(), FileFilter);
    if (file.isEmpty())
        throw EKelAbort();
    TTemplateDesignStore(connection()).Export(key, file);
}

void TDocTemplatesf::ImportTemplate()
{
    const QString file = KelDialogs().openFileName(this, QStringLiteral("استيراد قالب"), QString(), FileFilter);
    if (file.isEmpty())
        throw EKelAbort();
    // The file is asked for before the project, so cancelling either dialog ends the import before
    // anything is read.
    const QVariant project = chooseProject(QStringLiteral("المشروع الذي يأخذ القالب"));
    showTemplate(TTemplateDesignStore(connection()).Import(file, project));
}

void TDocTemplatesf::showTemplate(qlonglong key)
{
    // The data are refreshed first so a row added by the command is present when Locate searches
    // the ID column for the key.
    VyRActions->RefreshData();
    VyQ->Locate(QStringLiteral("ID"), key);
}
