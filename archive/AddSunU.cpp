/*
 * A dialog that edits the NAME column of one VYPROJECTS row through KelSet1. OpenProject closes
 * the set, loads the row with the project id as the parameter pid and puts it in edit state. The
 * store action posts that edit and then closes the dialog with accept, so OpenProject has to run
 * first for there to be an edited row to post.
 */
#include "archive/AddSunU.h"

#include "framework/controls/KelDBEditU.h"
#include "framework/actions/KelactionsU.h"

#include <QLabel>
#include <QVBoxLayout>

TAddSunForm::TAddSunForm(TKelConnection& connection, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("إضافة ابن"));
    setLayoutDirection(Qt::RightToLeft);
    resize(299, 244);
    KelSet1.setKelServerDB(&connection);
    KelSet1.setKelExcludFlds({QString()});
    // The table is looked up in the connection's archive schema.
    KelSet1.setKelUser(connection.names().archive);
    KelSet1.setKelTblName(QStringLiteral("VYPROJECTS"));
    KelSet1.setStatement(QStringLiteral("workspace.child_project"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("الاسم:"), this);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(19);
    label->setFont(bold);
    layout->addWidget(label);
    auto* name = new TKelDBEdit(this);
    bold.setPixelSize(16);
    name->setFont(bold);
    name->bind(&KelSet1, QStringLiteral("NAME"));
    layout->addWidget(name);
    KelActionList1 = new TKelActionList(this);
    TKelAction* store = KelActionList1->AddAction(TKelActionType::act_Custom, QStringLiteral("تخزين"));
    // An empty key sequence clears any shortcut the custom action would otherwise carry.
    store->setShortcut(QKeySequence());
    store->BtnShowCaption = true;
    store->BtnWidth = 80;
    store->OnHandle = [this](QObject*, bool&, QString&) {
        // Post comes before accept, so the name is written before the dialog reports success.
        KelSet1.Post();
        accept(); // the name is stored: nothing is left to do here
    };
    KelActionList1->BuildBar();
    layout->addWidget(KelActionList1->BarPanel());
    layout->addStretch(1);
}

void TAddSunForm::OpenProject(const QVariant& projectId)
{
    // Closed first so that the new pid applies to a fresh open when the dialog is reused for
    // another project.
    KelSet1.Close();
    KelSet1.Params = {{QStringLiteral("pid"), projectId}};
    KelSet1.Open();
    KelSet1.Edit();
}
