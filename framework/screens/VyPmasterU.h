#pragma once
// The base of every screen: a title strip across the top and an action list
// drawn on the frame.  Its virtual hooks are what the page manager calls while
// it opens, activates and closes the screen.
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class TKelActionList;
class TVyPanel;

class TVyPmaster : public QWidget {
    Q_OBJECT
public:
    explicit TVyPmaster(QWidget* parent = nullptr);

    TVyPanel* VyFTitle = nullptr;
    QLabel* VyTitleText = nullptr;
    QLabel* VyTitleImg = nullptr;
    TKelActionList* VyRActions = nullptr;

    QString Title;
    // The tab that holds the screen; null until the page manager places it.
    QWidget* Tab = nullptr;

    // Allows the close once the screen's edits are written (PostPendingEdits).
    virtual void CanClosePage(QObject* sender, bool& allowClose);
    virtual void InitScreen() {}
    // Screens set Title here.
    virtual void PrepareScreen() {}
    virtual void PrepareScreenWith(const QString& param) { Q_UNUSED(param); }
    virtual void ShowTitle();
    virtual void OpenData() {}
    virtual void OpenDataWith(const QString& param) { Q_UNUSED(param); }
    virtual void ReopenData() {}
    virtual void PageActivated(const QString& param) { Q_UNUSED(param); }

    // Posts every row of the screen's datasets still in edit state, so that
    // closing never discards a typed value.  False, with the error shown,
    // when a post is refused: the screen then stays open.
    bool PostPendingEdits();

protected:
    // The frame's column: the title strip first, then what the screen adds.
    QVBoxLayout* Body() const { return m_body; }
    // Builds the list's bar and puts it right below the title strip.
    void PlaceActionBar(TKelActionList& list);

private:
    QVBoxLayout* m_body = nullptr;
};
