/*
 * Builds a master-detail screen: the upper grid lists users read-only, and the lower grid lists
 * the role grants of the user selected above. Each scroll of the user set calls FollowMaster with
 * the parameter pusrname and the USRNAME field. Each open of the grant set fills rolename from the
 * role lookup by ROLEID. A grant inserted below gets a fresh key and the selected user's name.
 * InitScreen binds both sets and the lookup to their tables and statements before the base
 * screen's own initialisation runs.
 */
#include "admin/UserU.h"

#include "admin/KelAdminU.h"
#include "core/KelSetU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QLabel>

// Passed to FollowMaster on every scroll as well as set as the lower title at start, so both use
// the same caption.
const QString TUSERSF::RolesTitle = QStringLiteral("أدوار المستخدم");

TUSERSF::TUSERSF(QWidget* parent) : TVyPG2F(parent)
{
    VyGrid1->setReadOnly(true);
    VyGrid1->setColumns({{QStringLiteral("USRNAME"), QStringLiteral("الاسم"), 100},
                         {QStringLiteral("FULLNAME"), QStringLiteral("الاسم الكامل"), 150},
                         {QStringLiteral("CDATE"), QStringLiteral("تاريخ الإنشاء"), 90},
                         {QStringLiteral("GNDR"), QStringLiteral("الجنس"), 60},
                         {QStringLiteral("LOCKD"), QStringLiteral("مقفل؟"), 50},
                         {QStringLiteral("LAST_PWD_CHANGE"), QStringLiteral("تاريخ آخر تعديل لكلمة المرور"), 130},
                         {QStringLiteral("BAD_LOGIN_CO"), QStringLiteral("عدد مرات تسجيل الدخول الخاطئ"), 80},
                         {QStringLiteral("NOTE"), QStringLiteral("ملاحظات"), 150}});
    VyGrid2->setColumns({{QStringLiteral("rolename"), QStringLiteral("اسم الدور"), 150},
                         {QStringLiteral("GRANTDAT"), QStringLiteral("تاريخ المنح"), 130, true},
                         {QStringLiteral("GRANTER"), QStringLiteral("المانح"), 100, true}});
    VyTitle2Text->setText(RolesTitle);

    // The master's edit mode stays hidden: users are made on the new-user screen.
    VyRActions->AddAction(TKelActionType::AEdit_EDit)->setVisible(false);
    // Unlike the master's, the detail bar keeps its edit action visible, and that is how grants
    // are added.
    VyRActions2->AddAction(TKelActionType::AEdit_EDit);
    VyRActions2->BuildBar();

    VyQ->AfterScroll = [this](TKelSet&) {
        FollowMaster(QStringLiteral("pusrname"), QStringLiteral("USRNAME"), RolesTitle);
    };
    VyQ->AfterOpen = [](TKelSet& users) {
        users.SortBy(QStringLiteral("LOCKD"), false);
    };
    VyQ2->AfterOpen = [this](TKelSet& grants) {
        KelPickThroughLookup(grants, QStringLiteral("rolename"), QStringLiteral("ROLEID"), RoleLookup);
    };
    // The key comes from the sequence of the grant's own connection, and USRNAME ties the new row
    // to whichever user is current in the upper set at the moment of insertion.
    VyQ2->AfterInsert = [this](TKelSet& grant) {
        grant.SetValue(QStringLiteral("ID"), KelNextKey(*grant.KelServerDB()));
        grant.SetValue(QStringLiteral("USRNAME"), VyQ->Value(QStringLiteral("USRNAME")));
    };
}

void TUSERSF::InitScreen()
{
    KelManagerDataSet(*VyQ, QStringLiteral("KEL_USER"), {QStringLiteral("destname")}, QStringLiteral("admin.users"));
    KelManagerDataSet(*VyQ2, QStringLiteral("KEL_USER_ROLE"), {QStringLiteral("rolename")},
                      QStringLiteral("admin.user_roles"));
    KelManagerLookup(RoleLookup, QStringLiteral("KEL_ROLE"));
    TVyPG2F::InitScreen();
}

void TUSERSF::PrepareScreen()
{
    Title = QStringLiteral("استعلام المستخدمين وأدوارهم");
}
