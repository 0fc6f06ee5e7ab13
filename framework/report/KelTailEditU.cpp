/*
 * Edits report footers and their items as a master–detail screen. The first grid lists this
 * program's footers from KEL_REPTAIL, and the second lists the current footer's items from
 * KEL_REPTAIL_ITEMS. InitScreen binds both sets to one connection and the manager user, gives new
 * rows keys from KelNextKey, and reopens the items whenever the footer set opens or scrolls.
 * Clicking an item's font cell opens a font dialog and stores the choice back as text.
 */
#include "framework/report/KelTailEditU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/KelSetU.h"
#include "core/kelDbU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/report/KelRepFontU.h"

#include <QLabel>

const QString TKelTailEditF::ItemsTitle = QStringLiteral("        بنود التقرير");

namespace {
// Only these two columns open the font dialog, and the match ignores case, so "posfont" counts
// too.
bool isFontField(const QString& field)
{
    return field.compare(QLatin1String("POSFONT"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("NAMEFONT"), Qt::CaseInsensitive) == 0;
}
} // namespace

TKelTailEditF::TKelTailEditF(QWidget* parent) : TVyPG2F(parent)
{
    setObjectName(QStringLiteral("KelTailEditF"));
    Title = QStringLiteral("قوائم التذييل");
    VyGrid1->setColumns({{QStringLiteral("TAILNAME"), QStringLiteral("اسم التذييل"), 115},
                         {QStringLiteral("ALLPAGES"), QStringLiteral("إظهار على كل الصفحات"), 126}});
    // ALLPAGES is picked from "نعم" or "لا", and "نعم" is the value a loaded footer reads as shown
    // on every page.
    VyGrid1->setItemDelegateForColumn(1,
                                      new TDoxPickListDelegate(
                                          [] {
                                              return QStringList {QStringLiteral("نعم"), QStringLiteral("لا")};
                                          },
                                          VyGrid1));
    VyGrid2->setColumns({{QStringLiteral("ORDR"), QStringLiteral("الترتيب")},
                         {QStringLiteral("TAILPOS"), QStringLiteral("الوظيفة|الاسم"), 138},
                         {QStringLiteral("POSFONT"), QStringLiteral("الوظيفة|الخط"), 68, true},
                         {QStringLiteral("POSWIDTH"), QStringLiteral("الوظيفة|العرض"), 63},
                         {QStringLiteral("POSLEFT"), QStringLiteral("الوظيفة|المسافة الأفقية"), 89},
                         {QStringLiteral("POSTOP"), QStringLiteral("الوظيفة|المسافة العمودية"), 84},
                         {QStringLiteral("TAILNAME"), QStringLiteral("العامل|الاسم"), 124},
                         {QStringLiteral("NAMEFONT"), QStringLiteral("العامل|الخط"), 74, true},
                         {QStringLiteral("NAMEWIDTH"), QStringLiteral("العامل|العرض"), 75},
                         {QStringLiteral("NAMELEFT"), QStringLiteral("العامل|المسافة الأفقية"), 81},
                         {QStringLiteral("NAMETOP"), QStringLiteral("العامل|المسافة العمودية"), 101}});
    VyTitle2Text->setText(ItemsTitle);
    connect(VyGrid2, &QAbstractItemView::clicked, this, &TKelTailEditF::ChooseFont);

    TKelAction* edit = VyRActions2->AddAction(TKelActionType::AEdit_EDit);
    edit->setObjectName(QStringLiteral("KelActionEdit2"));
    VyRActions2->BuildBar();
}

void TKelTailEditF::InitScreen()
{
    TKelApp* app = KelApp();
    // The application's connection is preferred; without an app or database the process default is
    // used, and with no connection the manager name stays empty.
    TKelConnection* connection = app && app->DB ? &app->DB->Connection : TKelConnection::processDefault();
    const QString manager = connection ? connection->names().manager : QString();
    const QString program = app ? app->AppData.ProgID() : QString();
    for (TKelSet* set : {VyQ, VyQ2}) {
        set->setKelServerDB(connection);
        set->setKelUser(manager);
    }
    VyQ->setKelTblName(QStringLiteral("KEL_REPTAIL"));
    VyQ->setKelExcludFlds({QStringLiteral("ZCATNAME"), QStringLiteral("Tbltyp"), QStringLiteral("tblname")});
    VyQ->setStatement(QStringLiteral("report.footers"));
    VyQ->Params = {{QStringLiteral("pProg"), program}};
    // A new footer takes the program's ID, so it stays under the same pProg filter the list is
    // opened with.
    VyQ->AfterInsert = [connection, program](TKelSet& footer) {
        footer.SetValue(QStringLiteral("ID"), KelNextKey(*connection));
        footer.SetValue(QStringLiteral("PROGID"), program);
    };
    // Both moving to another footer and reopening the list reload the items, keeping the second
    // grid in step with the current footer.
    VyQ->AfterScroll = [this](TKelSet&) {
        OpenTailItems();
    };
    VyQ->AfterOpen = [this](TKelSet&) {
        OpenTailItems();
    };

    VyQ2->setKelTblName(QStringLiteral("KEL_REPTAIL_ITEMS"));
    VyQ2->setKelExcludFlds({QStringLiteral("REPNAME")});
    VyQ2->setStatement(QStringLiteral("report.footer_items"));
    VyQ2->Params = {{QStringLiteral("pTail"), 0}};
    // A new item takes its footer's ID from VyQ's current row, which links it to the footer
    // selected in the first grid.
    VyQ2->AfterInsert = [this, connection](TKelSet& item) {
        item.SetValue(QStringLiteral("ID"), KelNextKey(*connection));
        item.SetValue(QStringLiteral("REPTAILID"), VyQ->Value(QStringLiteral("ID")));
    };
    TVyPG2F::InitScreen();
}

void TKelTailEditF::OpenTailItems()
{
    const bool onFooter = VyQ->Active() && !VyQ->IsEmpty();
    // A pending item edit is posted before the set closes, so switching footers does not drop it.
    if (VyQ2->State() == TKelSetState::Edit || VyQ2->State() == TKelSetState::Insert)
        VyQ2->Post();
    VyQ2->Close();
    // With footer 7 current the items reopen with pTail 7; with a closed or empty footer list they
    // reopen with 0.
    VyQ2->Params = {{QStringLiteral("pTail"), onFooter ? VyQ->Value(QStringLiteral("ID")) : QVariant(0)}};
    VyQ2->Open();
    VyTitle2Text->setText(onFooter ? QStringLiteral("   بنود التذييل: ") + VyQ->AsString(QStringLiteral("TAILNAME"))
                                   : ItemsTitle);
}

void TKelTailEditF::ChooseFont(const QModelIndex& index)
{
    TKelSetModel* model = VyGrid2->kelModel();
    // Grid columns map to set fields through the model; a column with no field gives −1 and the
    // click is ignored.
    const int field = model ? model->fieldOf(index.column()) : -1;
    if (field < 0 || !isFontField(VyQ2->Field(field).name) || VyQ2->IsEmpty())
        return;
    // RecNo is 1-based, so row 0 becomes record 1, making the clicked item the one read and
    // written.
    VyQ2->SetRecNo(index.row() + 1);
    const TKelRepFont current = TextToFont(VyQ2->AsString(field));
    const std::optional<QFont> picked = KelDialogs().font(this, current.Font(), QStringLiteral("الخط"));
    if (!picked)
        return;
    TKelRepFont chosen = current;
    chosen.Assign(*picked);
    // Edit is called only from Browse, so an item already in Edit or Insert keeps its state, and
    // Post then saves it at once.
    if (VyQ2->State() == TKelSetState::Browse)
        VyQ2->Edit();
    VyQ2->SetValue(field, FontToText(chosen));
    VyQ2->Post();
}
