#pragma once
// The administrator commands of the command line (--init-db and the like).
#include <QStringList>
#include <QTextStream>

class TKelApp;

// Runs the command the arguments name and returns the exit status; returns
// -1 when the arguments name no command (the graphical program starts).
int VyRunCommand(TKelApp& app, const QStringList& arguments, QTextStream& input, QTextStream& out, QTextStream& err);
