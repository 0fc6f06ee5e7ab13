#pragma once
// What the three search screens share: the criteria group, the project
// lookup, commands run through the screen's action list, and a read-only
// results grid over VyQ that stays closed until the first search.
#include "framework/screens/VyPMainU.h"

#include <functional>

class QGridLayout;
class QGroupBox;
class QPushButton;
class TDMZEditFind;
class TDoxDBGrid;
class TKelAction;
class TKelConnection;

class TSearchScreen : public TVyPmain {
    Q_OBJECT
public:
    static const QString ProjectHint;

    explicit TSearchScreen(QWidget* parent = nullptr);

    TDoxDBGrid* VyGrid1 = nullptr;

    // The list stays closed until the first search (the base would open it).
    void InitScreen() override;

protected:
    TKelConnection& connection() const;
    // The group "خيارات بحث عامة" with its rows of caption and input.
    QGroupBox* CriteriaGroup();
    void AddCriterion(const QString& caption, QWidget* input);
    TDMZEditFind* MakeProjectLookup();
    // A button whose click runs `run` as a command of the screen, so its
    // failure reaches the framework's error display and the log.
    QPushButton* AddCommand(const QString& caption, const std::function<void()>& run, TKelAction** action = nullptr);

private:
    QGroupBox* m_criteria = nullptr;
    QGridLayout* m_rows = nullptr;
};
