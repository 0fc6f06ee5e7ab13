#pragma once
// The mailbox: the messages of the MAIL table grouped by recipient, their read, important, marked and
// attachment flags as pictures, the three flags flipped by a click and filtered on refresh, and the
// subject of the current message below the list.
#include "framework/screens/VyPG1U.h"

#include <QColor>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTreeView;
class TMailGroupModel;
class TVyPanel;

// A colour stored as the original platform's integer: blue, green and red bytes from high to low (a top
// byte, as 553633434 carries, is not a colour and is left out).
QColor KelColourOfInteger(qint64 value);

// The colours of one item of the colour-scheme list.
struct TMailColourScheme {
    QColor Line, Fixed, TitleLine;
    QColor GroupFont, GroupLine;
    // Only "Blue 2010" sets these; the other schemes reset them.
    QColor TitleSecond, GroupPanel, Panel;
};
// The scheme of list item `index` ("Blue", "Silver", "Black", "Blue 2010"); none for any other index.
std::optional<TMailColourScheme> KelMailColourScheme(int index);

class TmailBoxf : public TVyPG1F {
    Q_OBJECT
public:
    explicit TmailBoxf(QWidget* parent = nullptr);

    void PrepareScreen() override;

    TVyPanel* VyPanel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Image2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr; // read
    QCheckBox* CheckBox2 = nullptr; // important
    QCheckBox* CheckBox3 = nullptr; // marked
    // The grouped list the user sees; VyDBGrid1 keeps the columns it groups.
    QTreeView* VyMailTree = nullptr;
    TMailGroupModel* MailGroups = nullptr;
    TVyPanel* VyPanel2 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;

    // A click on a cell of the grouped list: the read, marked and important cells flip their flag.
    void VyDBGrid1CellClick(const QModelIndex& index);
    void ComboBox1Change();

private:
    void buildFilterStrip();
    void buildList();
    void VyQBeforeOpen(TKelSet& set);
    void showSubject();
    void followCurrent(const QModelIndex& current);
    void spanGroups();

    QString m_flagColumns[3]; // read, marked, important: the click's order
};
