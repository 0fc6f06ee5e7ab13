/*
 * Builds the master-detail screen. A vertical splitter holds the master grid over VyQ above a body
 * panel, which holds the detail's title strip, its own action bar and the detail grid over VyQ2.
 * Each dataset has its own action list; the second takes the first's bar settings and uses suffix
 * "2" so its action names stay distinct. InitScreen records VyQ2's query and attaches it to the
 * session connection before the base class does the same for VyQ. FollowMaster reopens VyQ2 with a
 * parameter taken from VyQ's current row.
 */
#include "framework/screens/VyPG2U.h"

#include "core/KelAppU.h"
#include "core/KelFontsU.h"
#include "core/KelSetU.h"
#include "core/kelDbU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/controls/KelStandardU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/screens/VyPG1U.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
TDoxDBGrid* makeGrid(QWidget* parent, const char* name, TKelSet* dataset)
{
    auto* grid = new TDoxDBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSet(dataset);
    grid->verticalHeader()->setVisible(true);
    return grid;
}
} // namespace

TVyPG2F::TVyPG2F(QWidget* parent) : TVyPmain(parent)
{
    resize(768, 554);
    VyQ2 = new TKelSet(this);
    VyQ2->setObjectName(QStringLiteral("VyQ2"));
    // With cached updates off, PostPendingEdits posts VyQ2's open edits when the page closes.
    VyQ2->setKelCachedUpdates(false);

    VyPnlHead = new TVyPanel(this);
    VyPnlHead->setObjectName(QStringLiteral("VyPnlHead"));
    auto* headLayout = new QVBoxLayout(VyPnlHead);
    headLayout->setContentsMargins(0, 0, 0, 0);
    KelSplitter1 = new TKelSplitter(Qt::Vertical, VyPnlHead);
    KelSplitter1->setObjectName(QStringLiteral("KelSplitter1"));
    KelSplitter1->setHandleWidth(6);
    VyGrid1 = makeGrid(KelSplitter1, "VyGrid1", VyQ);
    VyBodyPnl = new TVyPanel(KelSplitter1);
    VyBodyPnl->setObjectName(QStringLiteral("VyBodyPnl"));
    KelSplitter1->addWidget(VyGrid1);
    KelSplitter1->addWidget(VyBodyPnl);
    // The master grid starts 147 high and the body 400. Stretch factor 1 on the body sends extra
    // height to the detail.
    KelSplitter1->setSizes({147, 400});
    KelSplitter1->setStretchFactor(1, 1);
    headLayout->addWidget(KelSplitter1);

    auto* bodyLayout = new QVBoxLayout(VyBodyPnl);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    VyTitle2 = new TVyPanel(VyBodyPnl);
    VyTitle2->setObjectName(QStringLiteral("VyTitle2"));
    VyTitle2->setFixedHeight(25);
    VyTitle2->setAutoFillBackground(true);
    // The detail's title strip takes the palette of the main title strip built by TVyPmaster, and
    // its text takes that title's font.
    VyTitle2->setPalette(VyFTitle->palette());
    auto* titleLayout = new QHBoxLayout(VyTitle2);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(VyTitle2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 25);
    VyTitle2Text = new QLabel(VyTitle2);
    VyTitle2Text->setFont(VyTitleText->font());
    titleLayout->addWidget(Image1);
    titleLayout->addWidget(VyTitle2Text, 1);
    bodyLayout->addWidget(VyTitle2);
    VyGrid2 = makeGrid(VyBodyPnl, "VyGrid2", VyQ2);

    // The first list drives the master grid and VyQ; the second, below, drives VyGrid2 and VyQ2.
    VyRActions->setDbGrid(VyGrid1);
    KelAddListActions(*VyRActions, {QString(), QStringLiteral("تحديث البيانات"), QStringLiteral("إظهار وإخفاء شروط الفلترة"),
                                    QStringLiteral("إعدادات الطباعة"), Qt::Key_F8});
    PlaceActionBar(*VyRActions);
    Body()->addWidget(VyPnlHead, 1);

    VyRActions2 = new TKelActionList(VyBodyPnl);
    VyRActions2->setObjectName(QStringLiteral("VyRActions2"));
    VyRActions2->setFilterVisible(false);
    VyRActions2->setDbGrid(VyGrid2);
    VyRActions2->setDataSource(VyQ2);
    // Takes the first list's bar settings, including Enabled from TVyPmain, before this bar is
    // built.
    VyRActions2->KelActionBar = VyRActions->KelActionBar;
    KelAddListActions(*VyRActions2, {QStringLiteral("2"), QStringLiteral("KelActionRefresh2"),
                                     QStringLiteral("KelActionFilter2"), QStringLiteral("KelAction5"), Qt::Key_F8});
    // PlaceActionBar is not used here: this bar goes into the body layout above the detail grid,
    // not under the screen's title strip. If there is no bar panel, only the grid is added.
    VyRActions2->BuildBar();
    if (VyRActions2->BarPanel())
        bodyLayout->addWidget(VyRActions2->BarPanel());
    bodyLayout->addWidget(VyGrid2, 1);
}

void TVyPG2F::InitScreen()
{
    // The detail's query text is recorded before the base class handles VyQ.
    VyRActions2->sqlstr = VyQ2->CommandText();
    if (TKelApp* app = KelApp(); app && app->DB)
        VyQ2->setKelServerDB(&app->DB->Connection);
    TVyPmain::InitScreen();
}

void TVyPG2F::FollowMaster(const QString& param, const QString& field, const QString& title)
{
    // With an empty master the parameter is a null QVariant. Its toString() is empty, so the title
    // becomes `title` and a trailing space.
    const QVariant value = VyQ->IsEmpty() ? QVariant() : VyQ->Value(field);
    // The detail is closed, the parameter set, and then reopened, so it always reads again, even
    // when the value has not changed.
    VyQ2->Close();
    VyQ2->Params.insert(param, value);
    VyQ2->Open();
    VyTitle2Text->setText(title + QLatin1Char(' ') + value.toString());
}
