/*
 * Edits one user row (VyQ, keyed by USRNAME) together with that user's role grants (VyQ2) shown in
 * a grid. The constructor builds both parts and hooks new-row defaults, then points every change
 * of VyQ at showFlags. OpenDataWith loads the user named by the parameter, or appends a blank row
 * when none is found, and then opens the grants for that name. The title box, the lock box and the
 * two password fields are not bound to the dataset; the title and lock are copied by hand in both
 * directions, and the passwords are read only by Save.
 */
#include "admin/Kel_UserEU.h"

#include "admin/KelAdminU.h"
#include "core/KelSetU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

const QString TKel_UserEF::NewUserParam = QStringLiteral("MGR");
const QString TKel_UserEF::NameMissing = QStringLiteral("أدخل اسم المستخدم");

namespace {
// LOCKD holds these words. showFlags ticks the box only for Yes, so any other stored value shows
// as unlocked.
const QString Yes = QStringLiteral("نعم");
const QString No = QStringLiteral("لا");

// The add, save and cancel commands of one part of the screen.
TKelAction* addEditActions(TKelActionList& list, TKelActionType saveKind)
{
    TKelAction* add = list.AddAction(TKelActionType::Aed_Add);
    add->setToolTip(QStringLiteral("إضافة سجل"));
    add->setShortcut(QKeySequence(Qt::Key_F6));
    TKelAction* save = list.AddAction(saveKind, QStringLiteral("حفظ"));
    save->Imageid = TKelActionImage::file_save;
    save->setToolTip(QStringLiteral("حفظ التعديلات"));
    save->setShortcut(QKeySequence(Qt::Key_F10));
    list.AddAction(TKelActionType::Aed_Cancel)->setToolTip(QStringLiteral("إلغاء التعديلات"));
    // This clears ConfirmNeed on every action the list holds, including any that were added before
    // this call.
    for (TKelAction* action : list.Actions())
        action->ConfirmNeed = false;
    return save;
}
} // namespace

TKel_UserEF::TKel_UserEF(QWidget* parent) : TVyPmain(parent)
{
    VyQ->KeyField = QStringLiteral("USRNAME");
    VyQ->QuoteKey = true;
    // VyQ2 must exist before buildRolesPart, which binds the grid and its commands to it.
    VyQ2 = new TKelSet(this);
    VyQ2->setObjectName(QStringLiteral("VyQ2"));
    buildUserPart();
    buildRolesPart();
    VyQ->AfterInsert = [this](TKelSet& user) {
        fillNewUser(user);
    };
    VyQ2->AfterInsert = [this](TKelSet& grant) {
        fillNewGrant(grant);
    };
    // This runs on every open of the grants, including each reopen by openRoles, so roleNAME is
    // tied to ROLEID through RoleLookup each time.
    VyQ2->AfterOpen = [this](TKelSet& grants) {
        KelPickThroughLookup(grants, QStringLiteral("roleNAME"), QStringLiteral("ROLEID"), RoleLookup);
    };
    // The title and lock widgets are not bound to VyQ, so they are refreshed on a reset, a state
    // change, a move and a row change alike.
    connect(VyQ, &TKelSet::dataReset, this, &TKel_UserEF::showFlags);
    connect(VyQ, &TKelSet::stateChanged, this, &TKel_UserEF::showFlags);
    connect(VyQ, &TKelSet::currentChanged, this, &TKel_UserEF::showFlags);
    connect(VyQ, &TKelSet::rowChanged, this, &TKel_UserEF::showFlags);
}

void TKel_UserEF::buildUserPart()
{
    SaveAction = addEditActions(*VyRActions, TKelActionType::act_Custom);
    SaveAction->OnHandle = [this](QObject*, bool&, QString&) {
        Save();
    };
    PlaceActionBar(*VyRActions);

    auto* top = new QWidget(this);
    auto* form = new QFormLayout(top);
    auto* nameRow = new QHBoxLayout;
    PrefixBox = new QComboBox(top);
    PrefixBox->setObjectName(QStringLiteral("PrefixBox"));
    PrefixBox->addItems({QStringLiteral("الأنسة"), QStringLiteral("السيدة"), QStringLiteral("السيد"),
                         QStringLiteral("الاستاذ"), QStringLiteral("الدكتور"), QStringLiteral("المهندس")});
    // No title is shown until showFlags selects the row's PREFIX.
    PrefixBox->setCurrentIndex(-1);
    // textActivated fires only when the person picks an item, so showFlags setting the index never
    // writes back into the row.
    connect(PrefixBox, &QComboBox::textActivated, this, &TKel_UserEF::storePrefix);
    UName = new TKelDBEdit(top);
    UName->setObjectName(QStringLiteral("UName"));
    UName->bind(VyQ, QStringLiteral("USRNAME"));
    nameRow->addWidget(PrefixBox);
    nameRow->addWidget(UName, 1);
    form->addRow(QStringLiteral("اسم المســـــــتخدم:"), nameRow);
    NoteEdit = new TKelDBEdit(top);
    NoteEdit->setObjectName(QStringLiteral("NoteEdit"));
    NoteEdit->bind(VyQ, QStringLiteral("NOTE"));
    form->addRow(QStringLiteral("ملاحظات:"), NoteEdit);
    LockedBox = new QCheckBox(QStringLiteral("الحساب مقفول"), top);
    LockedBox->setObjectName(QStringLiteral("LockedBox"));
    // clicked, unlike toggled, is not emitted by setChecked, so showFlags can tick the box without
    // calling storeLocked.
    connect(LockedBox, &QCheckBox::clicked, this, &TKel_UserEF::storeLocked);
    form->addRow(QString(), LockedBox);
    // The password fields are plain line edits bound to no column, so the typed password never
    // enters the dataset; Save reads them.
    auto secret = [&](const char* name, const QString& caption) {
        auto* line = new QLineEdit(top);
        line->setObjectName(QLatin1String(name));
        line->setEchoMode(QLineEdit::Password);
        line->setMaximumWidth(260);
        form->addRow(caption, line);
        return line;
    };
    Pass1 = secret("Pass1", QStringLiteral("كلمة المـــرور الجديدة:"));
    Pass2 = secret("Pass2", QStringLiteral("تأكيد كلمة المـــــــرور:"));
    Body()->addWidget(top);
}

void TKel_UserEF::buildRolesPart()
{
    auto* roles = new QWidget(this);
    auto* layout = new QVBoxLayout(roles);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("الأدوار"), roles));
    VyGrid2 = new TDoxDBGrid(roles);
    VyGrid2->setObjectName(QStringLiteral("VyGrid2"));
    VyGrid2->setDataSet(VyQ2);
    VyGrid2->setColumns({{QStringLiteral("roleNAME"), QStringLiteral("اسم الدور"), 200},
                         {QStringLiteral("GRANTDAT"), QStringLiteral("تاريخ المنح"), 130, true},
                         {QStringLiteral("GRANTER"), QStringLiteral("اسم المانح"), 100, true}});
    VyRActions2 = new TKelActionList(roles);
    VyRActions2->setObjectName(QStringLiteral("VyRActions2"));
    VyRActions2->setFilterVisible(false);
    VyRActions2->setDataSource(VyQ2);
    VyRActions2->setDbGrid(VyGrid2);
    addEditActions(*VyRActions2, TKelActionType::Aed_Post);
    VyRActions2->BuildBar();
    if (VyRActions2->BarPanel())
        layout->addWidget(VyRActions2->BarPanel());
    layout->addWidget(VyGrid2, 1);
    Body()->addWidget(roles, 1);
}

QString TKel_UserEF::TitleFor(const QString& param)
{
    // An empty parameter or "MGR" gives the new-user title. Any other value, such as "ali",
    // replaces %s to make "بيانات المستخدم: ali".
    return param.isEmpty() || param == NewUserParam
        ? QStringLiteral("بيانات مستخدم جديد")
        : QStringLiteral("بيانات المستخدم: %s").replace(QStringLiteral("%s"), param);
}

void TKel_UserEF::InitScreen()
{
    // The password is written only through its hash, never by the dataset.
    KelManagerDataSet(*VyQ, QStringLiteral("KEL_USER"), {QStringLiteral("PWD")}, QStringLiteral("admin.user"));
    KelManagerDataSet(*VyQ2, QStringLiteral("KEL_USER_ROLE"), {QStringLiteral("roleNAME")},
                      QStringLiteral("admin.user_roles"));
    KelManagerLookup(RoleLookup, QStringLiteral("KEL_ROLE"));
    TVyPmain::InitScreen();
}

void TKel_UserEF::PrepareScreenWith(const QString& param)
{
    Title = TitleFor(param);
}

void TKel_UserEF::OpenDataWith(const QString& param)
{
    ScreenParam = param;
    VyQ->Close();
    // The screen's parameter becomes the user name looked up. When no row comes back, the form
    // appends a blank row and the name stays editable.
    VyQ->Params.insert(QStringLiteral("pusrname"), param);
    VyQ->Open();
    const bool existing = !VyQ->IsEmpty();
    UName->setReadOnly(existing);
    // A new user's form is ready to be typed into.
    if (!existing)
        VyQ->Append();
    // This reads USRNAME from the current row, so a freshly appended user opens grants for an
    // empty name.
    openRoles();
}

void TKel_UserEF::CanClosePage(QObject* sender, bool& allowClose)
{
    // A new user that was never named is no pending edit.
    if (VyQ->State() == TKelSetState::Insert && VyQ->AsString(QStringLiteral("USRNAME")).isEmpty())
        VyQ->Cancel();
    TVyPmain::CanClosePage(sender, allowClose);
}

void TKel_UserEF::Save()
{
    TKelApp& app = *KelApp();
    const QString password = Pass1->text();
    // Both checks come before any write, so a password mismatch or a blank name (spaces count as
    // blank) leaves everything unchanged.
    if (password != Pass2->text())
        throw EKelError(app.Messages.MsgPasswordsDiffer);
    if (VyQ->AsString(QStringLiteral("USRNAME")).trimmed().isEmpty())
        throw EKelError(NameMissing);
    VyQ->Post();
    if (VyQ->ChangeCount() > 0)
        return; // refused: the command reports the pending error
    const QString name = VyQ->AsString(QStringLiteral("USRNAME"));
    UName->setReadOnly(true);
    // An empty first field keeps the stored password. The password is set only after the row is
    // posted because SetPassword addresses the user by name, and the fields are cleared only once
    // that call has returned.
    if (!password.isEmpty()) {
        app.DB->SetPassword(name, password);
        Pass1->clear();
        Pass2->clear();
    }
    // Grants opened under another name, such as the empty one of a new user, are reopened under
    // the saved name before they are posted.
    if (VyQ2->Params.value(QStringLiteral("pusrname")).toString() != name)
        openRoles();
    VyQ2->Post();
}

void TKel_UserEF::showFlags()
{
    // With no open row, the title box is emptied and the lock is unticked. findText gives -1 for a
    // PREFIX outside the six titles, which also empties the box.
    const bool row = VyQ->Active() && !VyQ->IsEmpty();
    const QSignalBlocker prefixQuiet(PrefixBox);
    PrefixBox->setCurrentIndex(row ? PrefixBox->findText(VyQ->AsString(QStringLiteral("PREFIX"))) : -1);
    LockedBox->setChecked(row && VyQ->AsString(QStringLiteral("LOCKD")) == Yes);
}

void TKel_UserEF::storePrefix(const QString& prefix)
{
    // Without a current row there is nothing to write into, so the choice is dropped.
    if (VyQ->Active() && !VyQ->IsEmpty())
        VyQ->SetValue(QStringLiteral("PREFIX"), prefix);
}

void TKel_UserEF::storeLocked(bool locked)
{
    if (VyQ->Active() && !VyQ->IsEmpty())
        VyQ->SetValue(QStringLiteral("LOCKD"), locked ? Yes : No);
}

void TKel_UserEF::fillNewUser(TKelSet& user)
{
    UName->setReadOnly(false); // a new user is named once, before the first save
    user.SetValue(QStringLiteral("LOCKD"), No);
    // A new user starts unlocked, with a creation date taken from the server's clock and cut to
    // the date alone.
    user.SetValue(QStringLiteral("CDATE"), KelApp()->DB->ServerDate().date());
}

void TKel_UserEF::fillNewGrant(TKelSet& grant)
{
    // A grant added while no named user is shown is left without any values.
    const QString user = VyQ->Active() && !VyQ->IsEmpty() ? VyQ->AsString(QStringLiteral("USRNAME")) : QString();
    if (user.isEmpty())
        return;
    TKelApp& app = *KelApp();
    grant.SetValue(QStringLiteral("ID"), KelNextKey(*grant.KelServerDB()));
    // GRANTDAT keeps the server's full date and time, unlike CDATE. GRANTER is the account running
    // this program.
    grant.SetValue(QStringLiteral("GRANTDAT"), app.DB->ServerDate());
    grant.SetValue(QStringLiteral("GRANTER"), app.UserName);
    grant.SetValue(QStringLiteral("USRNAME"), user);
}

void TKel_UserEF::openRoles()
{
    // Closing first makes the new pusrname take effect, and reopening runs AfterOpen's lookup
    // again.
    VyQ2->Close();
    VyQ2->Params.insert(QStringLiteral("pusrname"), VyQ->AsString(QStringLiteral("USRNAME")));
    VyQ2->Open();
}
