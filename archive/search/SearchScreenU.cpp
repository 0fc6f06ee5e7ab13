/*
 * Builds the parts that every search screen shares. The constructor binds VyQ to the process's
 * default connection and sets a read-only grid over it, and the grid is also handed to the action
 * list VyRActions. CriteriaGroup creates the criteria box on first use, and AddCriterion adds each
 * caption-and-input row below the rows already there. AddCommand registers each button's work as a
 * custom action, so a click reaches the work only through VyRActions->RunAction.
 */
#include "archive/search/SearchScreenU.h"

#include "core/KelSetU.h"
#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/lookup/KelLookUpU.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

const QString TSearchScreen::ProjectHint = QStringLiteral(
    "للبحث أدخل حرف أو كلمة أو أكثر ثم اضغط ENTER .     للبحث عن رقم فقط اكتب الرقم متبوعاً بإشارة - .     عن "
    "كتابة المحرف فراغ space يتم البحث عن اي حرف ");

TSearchScreen::TSearchScreen(QWidget* parent) : TVyPmain(parent)
{
    // connection() throws EKelDBError when the process has no default connection, so building a
    // screen without one fails here.
    VyQ->setKelServerDB(&connection());
    VyGrid1 = new TDoxDBGrid(this);
    VyGrid1->setObjectName(QStringLiteral("VyGrid1"));
    VyGrid1->setReadOnly(true);
    VyGrid1->setDataSet(VyQ);
    VyRActions->setDbGrid(VyGrid1);
    resize(900, 650);
}

void TSearchScreen::InitScreen()
{
    // The base version is not called; the only thing done here is clearing Initialized.
    Initialized = false;
}

TKelConnection& TSearchScreen::connection() const
{
    TKelConnection* db = TKelConnection::processDefault();
    if (!db)
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *db;
}

QGroupBox* TSearchScreen::CriteriaGroup()
{
    // The box is created once, and later calls return the same box, so every criterion lands in
    // one layout.
    if (!m_criteria) {
        m_criteria = new QGroupBox(QStringLiteral("خيارات بحث عامة"), this);
        m_criteria->setObjectName(QStringLiteral("GroupBox1"));
        m_rows = new QGridLayout(m_criteria);
    }
    return m_criteria;
}

void TSearchScreen::AddCriterion(const QString& caption, QWidget* input)
{
    CriteriaGroup();
    // The current row count is where the new row goes, so rows appear in the order they were
    // added.
    const int row = m_rows->rowCount();
    auto* label = new QLabel(caption, m_criteria);
    // The buddy lets the label's mnemonic move focus to the input.
    label->setBuddy(input);
    m_rows->addWidget(label, row, 0);
    m_rows->addWidget(input, row, 1);
}

TDMZEditFind* TSearchScreen::MakeProjectLookup()
{
    auto* lookup = new TDMZEditFind(this);
    lookup->KelLookUp().TableName = QStringLiteral("{archive}.VYPROJECTS");
    lookup->KelLookUp().IDField = QStringLiteral("ID");
    lookup->KelLookUp().NameField = QStringLiteral("NAME");
    lookup->KelLookUp().NoField = QStringLiteral("ID");
    lookup->IDMustBeNumber = false;
    lookup->ChildsOnly = false;
    lookup->setToolTip(ProjectHint);
    QPalette palette = lookup->palette();
    // The edit's background takes the palette's tooltip base colour.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    lookup->setPalette(palette);
    return lookup;
}

QPushButton* TSearchScreen::AddCommand(const QString& caption, const std::function<void()>& run, TKelAction** action)
{
    TKelAction* command = VyRActions->AddAction(TKelActionType::act_Custom, caption);
    // The empty key sequence leaves the command with no key binding.
    command->setShortcut(QKeySequence());
    // The handler ignores its sender, flag and message arguments and only calls run, and it
    // catches nothing that run throws.
    command->OnHandle = [run](QObject*, bool&, QString&) {
        run();
    };
    auto* button = new QPushButton(caption, this);
    connect(button, &QPushButton::clicked, this, [this, command] { VyRActions->RunAction(command); });
    // The out-parameter is optional: it is written only when a caller passes somewhere to keep the
    // action.
    if (action)
        *action = command;
    return button;
}
