#pragma once
// A command of an action bar run in a test as its button runs it.

#include "framework/actions/KelactionsU.h"

#include <QTest>

// Runs the command of `list` whose caption is `caption`; fails the test when there is none.
inline void KelRunCommand(TKelActionList& list, const QString& caption)
{
    for (TKelAction* candidate : list.Actions())
        if (candidate->text() == caption)
            return list.RunAction(candidate);
    QFAIL(qPrintable(caption));
}
