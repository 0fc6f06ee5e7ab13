/*
 * Master-detail screen over roles (VyQ) and the current role's privilege grants (VyQ2). Every
 * scroll or post of a role calls followRole, which reloads the grants for that role. Each new
 * grant takes its role and program from the current role row. qprivs, the privileges catalogue, is
 * read only by AddAllPrivileges, which appends one grant per catalogue row in cached mode and then
 * writes them together.
 */
#include "admin/RolePrivsU.h"

#include "admin/KelAdminU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QLabel>

const QString TRolePrivsF::PrivilegesTitle = QStringLiteral("صلاحيات الدور");

TRolePrivsF::TRolePrivsF(QWidget* parent) : TVyPG2F(parent)
{
    qprivs = new TKelSet(this);
    qprivs->setObjectName(QStringLiteral("qprivs"));
    VyQ2->QuoteKey = true;
    VyGrid1->setColumns({{QStringLiteral("ID"), QStringLiteral("الرمز"), 60},
                         {QStringLiteral("NAME"), QStringLiteral("الاسم"), 200},
                         {QStringLiteral("ORDR"), QStringLiteral("الترتيب"), 60},
                         {QStringLiteral("NOTE"), QStringLiteral("ملاحظات"), 200}});
    VyGrid2->setColumns({{QStringLiteral("privsname"), QStringLiteral("الصلاحية"), 300}});
    VyTitle2Text->setText(PrivilegesTitle);

    VyRActions->AddAction(TKelActionType::AEdit_EDit);
    VyRActions->BuildBar();
    VyRActions2->AddAction(TKelActionType::AEdit_EDit);
    VyRActions2->AddAction(TKelActionType::act_seprator);
    AddAllAction = VyRActions2->AddAction(TKelActionType::act_Custom, QStringLiteral("إضافة جميع الصلاحيات"));
    AddAllAction->setObjectName(QStringLiteral("KelActionAddAll"));
    AddAllAction->setToolTip(QStringLiteral("إضافة جميع الصلاحيات"));
    AddAllAction->Imageid = TKelActionImage::act_run;
    AddAllAction->OnHandle = [this](QObject*, bool&, QString&) {
        AddAllPrivileges();
    };
    VyRActions2->BuildBar();

    // A new role takes a key and this program; the person names it.
    VyQ->AfterInsert = [](TKelSet& role) {
        // A role takes its key from the server's sequence and the ID of the program now running.
        role.SetValue(QStringLiteral("ID"), KelNextKey(*role.KelServerDB()));
        role.SetValue(QStringLiteral("PROGID"), KelApp()->AppData.ProgID());
    };
    VyQ->AfterScroll = [this](TKelSet&) {
        followRole();
    };
    // A role just saved is followed too: its key is known now.
    VyQ->AfterPost = [this](TKelSet&) {
        followRole();
    };
    // After each open, privsname is tied to PRIVID through PrivilegeLookup, so a privilege is
    // picked by its name.
    VyQ2->AfterOpen = [this](TKelSet& grants) {
        KelPickThroughLookup(grants, QStringLiteral("privsname"), QStringLiteral("PRIVID"), PrivilegeLookup);
    };
    VyQ2->AfterInsert = [this](TKelSet& grant) {
        fillGrant(grant);
    };
}

void TRolePrivsF::InitScreen()
{
    KelManagerDataSet(*VyQ, QStringLiteral("KEL_ROLE"), {QString()}, QStringLiteral("admin.roles"));
    KelManagerDataSet(*VyQ2, QStringLiteral("KEL_ROLE_PRIV"), {QStringLiteral("privsname")},
                      QStringLiteral("admin.role_privileges"));
    KelManagerDataSet(*qprivs, QStringLiteral("KEL_PRIVS"), {}, QStringLiteral("admin.privileges"));
    KelManagerLookup(PrivilegeLookup, QStringLiteral("KEL_PRIVS"));
    TVyPG2F::InitScreen();
}

void TRolePrivsF::PrepareScreen()
{
    Title = QStringLiteral("استعلام الادوار والصلاحيات");
}

void TRolePrivsF::AddAllPrivileges()
{
    // Nothing happens without a current role or with the grants closed.
    if (VyQ->IsEmpty() || !VyQ2->Active())
        return;
    // The catalogue is reopened on every call, so privileges added since the last call are
    // included.
    qprivs->Close();
    qprivs->Open();
    // The grants are written together once all are made; a privilege the
    // role holds is refused by the database and skipped.
    VyQ2->setKelCachedUpdates(true);
    for (qprivs->First(); !qprivs->Eof(); qprivs->Next()) {
        try {
            // Append runs fillGrant, which supplies the key, the role and the program; the loop
            // adds only the privilege's ID and name. A row that throws is cancelled and the loop
            // moves on to the next privilege.
            VyQ2->Append();
            VyQ2->SetValue(QStringLiteral("PRIVID"), qprivs->Value(QStringLiteral("ID")));
            VyQ2->SetValue(QStringLiteral("privsname"), qprivs->Value(QStringLiteral("NAME")));
            VyQ2->Post();
        } catch (const EKelError&) {
            VyQ2->Cancel();
        }
    }
    VyQ2->ApplyUpdates(-1);
    VyQ2->setKelCachedUpdates(false);
    // Refused rows would otherwise stay pending and be tried at every later post.
    followRole();
}

void TRolePrivsF::followRole()
{
    FollowMaster(QStringLiteral("roled"), QStringLiteral("ID"), PrivilegesTitle);
}

void TRolePrivsF::fillGrant(TKelSet& grant)
{
    grant.SetValue(QStringLiteral("ID"), KelNextKey(*grant.KelServerDB()));
    // The grant is given the role's own PROGID, so a role's grants stay with its program.
    grant.SetValue(QStringLiteral("ROLEID"), VyQ->Value(QStringLiteral("ID")));
    grant.SetValue(QStringLiteral("PROGID"), VyQ->Value(QStringLiteral("PROGID")));
}
