/*
 * Read-only list of every user-to-role grant, with role and program names alongside, shown in the
 * single grid of a one-grid base screen that has no edit commands of its own.
 */
#include "admin/USER_ROLEU.h"

#include "admin/KelAdminU.h"
#include "core/KelSetU.h"
#include "framework/grid/DoxDBGrid.h"

TUSER_ROLEF::TUSER_ROLEF(QWidget* parent) : TVyPG1F(parent)
{
    // The grid only displays; the grants themselves are changed on the user screen.
    VyDBGrid1->setReadOnly(true);
    VyDBGrid1->setColumns({{QStringLiteral("ORDR"), QStringLiteral("متسلسل"), 50},
                           {QStringLiteral("USRNAME"), QStringLiteral("اسم المستخدم"), 100},
                           {QStringLiteral("ROLEname"), QStringLiteral("اسم الدور"), 150},
                           {QStringLiteral("PROGname"), QStringLiteral("اسم البرنامج"), 150},
                           {QStringLiteral("GRANTER"), QStringLiteral("اسم المانح"), 100},
                           {QStringLiteral("GRANTDAT"), QStringLiteral("تاريخ المنح"), 130}});
}

void TUSER_ROLEF::InitScreen()
{
    KelManagerDataSet(*VyQ, QStringLiteral("KEL_USER_ROLE"), {QStringLiteral("ROLEname"), QStringLiteral("PROGname")},
                      QStringLiteral("admin.all_grants"));
    TVyPG1F::InitScreen();
}

void TUSER_ROLEF::PrepareScreen()
{
    Title = QStringLiteral("استعلام المستخدمين والأدوار");
}
