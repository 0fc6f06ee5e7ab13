#pragma once
// A screen's commands: actions with a kind, and the action list that runs
// every one of them through a single path (confirmation, timing, failure
// caught, outcome logged), builds the screen's tool bar and owns its refresh.
#include "db/KelSqlFragmentU.h"
#include "framework/actions/KelActionTypesU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QMenu;
class QTreeView;
class QWidget;
class TKelActButton;
class TKelSet;
class TVyPmaster;

enum class TPrivOptions { soSetDisabledOnFail, soSetInvisibleOnFail, soShowMessageOnFail, soParent };

using TActionHandle = std::function<void(QObject* Sender, bool& IsFailed, QString& ErrorMsg)>;
using TActionHandleBefore = std::function<void(QObject* Sender, bool& CanDo, QString& ErrorMsg)>;

class TKelAction : public QAction {
    Q_OBJECT
public:
    static constexpr const char* StandardCategory = "kelvarSTD";

    // A new action takes the defaults of its kind.
    explicit TKelAction(TKelActionType type = TKelActionType::act_Custom, QObject* parent = nullptr);

    // Setting the kind applies its defaults; what is set afterwards overrides them.
    TKelActionType ActType() const { return m_type; }
    void setActType(TKelActionType type);

    QList<TPrivOptions> PrivOption{TPrivOptions::soSetDisabledOnFail, TPrivOptions::soSetInvisibleOnFail};
    QString PrivId;
    QString PrivMessage;
    bool ConfirmNeed = false;
    QString ConfirmMsg;
    TKelActionImage Imageid = TKelActionImage::btn_nores;
    bool BtnShowCaption = false;
    int BtnWidth = 0;
    // Choices that belong with the command (its settings): its button drops this menu down beside it.
    QPointer<QMenu> BtnMenu;
    QString DoneMsg;
    QString Category;
    TActionHandle OnHandle;
    TActionHandleBefore OnHanleBefore;

private:
    void applyKindDefaults();

    TKelActionType m_type;
};

// The bar's settings; those the bar does not consult are kept for screens that set them.
struct TKelActionBar {
    bool BtnShowCaption = false;
    bool BtnShowImage = true;
    bool BtnFlat = false;
    bool Visible = false;
    Qt::Edge ToolAlign = Qt::TopEdge;
    bool Enabled = false;
    int ToolWidth = 100;
    int ToolHeight = 28;
    bool ShowShortCut = false;
};

// What the list needs of the filter panel.
class TKelFilterPanel {
public:
    virtual ~TKelFilterPanel() = default;
    virtual TKelSqlFragment BuildWhere() = 0;
    virtual QString BuildOrder() = 0;
    virtual void ShowPanel(bool visible) = 0;
};

class TKelActionList;
using TKelFilterPanelMaker = std::function<TKelFilterPanel*(TKelActionList&)>;

class TKelActionList : public QObject {
    Q_OBJECT
public:
    static const QString DeleteQuestion;
    static const QString SeqOrderTitle;

    // `parentDraw` hosts the bar and the filter panel; it also receives the keys.
    explicit TKelActionList(QWidget* parentDraw);
    ~TKelActionList() override;

    TKelAction* AddAction(TKelActionType type, const QString& caption = QString());
    const QList<TKelAction*>& Actions() const { return m_actions; }

    bool FilterVisible() const { return m_filterVisible; }
    void setFilterVisible(bool visible);
    TDoxDBGrid* DbGrid() const { return m_grid; }
    void setDbGrid(TDoxDBGrid* grid);
    TKelSet* DataSource() const { return m_dataset; }
    // The tree that the expand-all and collapse-all buttons act on.
    void setTree(QTreeView* tree);
    void setDataSource(TKelSet* dataset);
    bool HasSeqOrdr = true;
    QString sqlstr;
    bool Enabled = true;
    TKelActionBar KelActionBar;
    QWidget* ParentDraw() const { return m_parentDraw; }
    TKelFilterPanel* FilterPanel() const { return m_filterPanel; }
    // Makes the filter panel when it is first shown; tests may put their own here.
    TKelFilterPanelMaker CreateFilterPanel;
    // The maker every new list starts with.  The application installs the
    // concrete panel at start-up: the list knows only the panel's interface.
    static void setFilterPanelMaker(TKelFilterPanelMaker maker);

    // The one path of every button, popup item and shortcut.
    void RunAction(QObject* sender);
    // Composes the screen's query (base text, filter, running number), re-opens
    // the dataset and goes back to the row that was current.
    void RefreshData();
    // The grid's title click: ascending, then descending, then ascending again.
    void SortByColumn(int column);
    void Duplicate();

    // The tool bar (once the screen's actions are declared).
    void BuildBar();
    QWidget* BarPanel() const { return m_bar; }
    QMenu* PopupMenu() const { return m_popup; }
    const QList<TKelActButton*>& Buttons() const { return m_buttons; }
    QLineEdit* RecNoBox() const { return m_recNo; }
    QLineEdit* RecCountBox() const { return m_recCount; }
    void EnableButton(TKelActionType kind, bool on);
    void UpdateNavState();
    void UpdateEditState();
    void GotoRecNo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runBuiltIn(TKelActionType kind, QObject* sender);
    // The screen the list belongs to, and its class name (the parent's
    // class when the list stands outside a screen).
    TVyPmaster* screen() const;
    QString screenClassName() const;
    // The bar's button of a kind, where the print menu pops up.
    QWidget* buttonOf(TKelActionType kind) const;
    bool hasOpenDataSet() const;
    void addButton(TKelActionType kind, TKelAction* action);
    void addSpacer(const QString& text);
    void addRecordBoxes();
    void log(int type, const QString& text, const QString& period, const QString& caption);
    // The first action whose shortcut the key press matches, visible or not.
    TKelAction* actionForKey(const QKeySequence& key) const;

    QPointer<QWidget> m_parentDraw;
    QList<TKelAction*> m_actions;
    bool m_filterVisible = false;
    QPointer<TDoxDBGrid> m_grid;
    QPointer<QTreeView> m_tree;
    QPointer<TKelSet> m_dataset;
    TKelFilterPanel* m_filterPanel = nullptr;
    QMenu* m_popup = nullptr;
    QPointer<QWidget> m_bar;
    QList<TKelActButton*> m_buttons;
    QPointer<QLineEdit> m_recNo;
    QPointer<QLineEdit> m_recCount;
    QVariantMap m_filterValues; // the filter's bound values now in the dataset's parameters
};
