#pragma once
// The tool bar's buttons.  A navigation button may repeat while held: once,
// again after 400 ms, then every 100 ms until it is released.
#include "framework/actions/KelActionTypesU.h"

#include <QToolButton>

class TKelAction;

class TKelNavButton : public QToolButton {
    Q_OBJECT
public:
    explicit TKelNavButton(QWidget* parent = nullptr);
    void setRepeating(bool repeating);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TKelActButton : public TKelNavButton {
    Q_OBJECT
public:
    TKelActButton(TKelActionType cmdType, TKelAction* cmdAction, QWidget* parent = nullptr)
        : TKelNavButton(parent), CmdType(cmdType), CmdAction(cmdAction) {}

    // The command this button runs: the action's own kind, or one part of a combined kind.
    const TKelActionType CmdType;
    TKelAction* const CmdAction;
};
