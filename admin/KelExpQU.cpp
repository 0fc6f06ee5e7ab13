/*
 * Lists the backup log read-only. The grid columns name the KEL_BACKUP fields, a delete action is
 * added to the bar, and InitScreen points the dataset at the table through the catalogue statement
 * "backup.log" before the base setup.
 */
#include "admin/KelExpQU.h"

#include "admin/KelAdminU.h"
#include "core/KelSetModelU.h"
#include "core/KelSetU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"

TKelExpQF::TKelExpQF(QWidget* parent) : TVyPG1F(parent)
{
    VyDBGrid1->setReadOnly(true);
    VyDBGrid1->setColumns(
        {{QStringLiteral("SDAT"), QStringLiteral("تاريخ ووقت بداية التصدير"), 130},
         {QStringLiteral("EDATE"), QStringLiteral("تاريخ ووقت نهاية التصدير"), 130},
         {QStringLiteral("FILENAME"), QStringLiteral("اسم ملف التصدير"), 150},
         {QStringLiteral("FILEDIR"), QStringLiteral("مسار ملف التصدير"), 200, false, false, KelPathText},
         {QStringLiteral("FILE_SIZE"), QStringLiteral("حجم ملف التصدير"), 80},
         {QStringLiteral("BACK_OPT"), QStringLiteral("خيارات التصدير"), 80},
         {QStringLiteral("BACK_RES"), QStringLiteral("نتيجة التصدير"), 200},
         {QStringLiteral("USRNAME"), QStringLiteral("اسم المستخدم"), 100}});
    DeleteAction = VyRActions->AddAction(TKelActionType::Aed_Delete);
    DeleteAction->setToolTip(QStringLiteral("حذف السجل"));
    VyRActions->BuildBar();
}

void TKelExpQF::InitScreen()
{
    // The dataset is configured before the base InitScreen runs, so whatever that does with VyQ
    // already sees the table and statement.
    KelManagerDataSet(*VyQ, QStringLiteral("KEL_BACKUP"), {QString()}, QStringLiteral("backup.log"));
    TVyPG1F::InitScreen();
}

void TKelExpQF::PrepareScreen()
{
    Title = QStringLiteral("استعلام عمليات التصدير");
}
