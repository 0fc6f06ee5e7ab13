#pragma once
// The workspace's project switch for benchmarks: generated projects of a chosen size, and the time from
// choosing one until the documents, folders and versions lists and both trees are filled and the screen
// is repainted, with its limit, the same three queries read straight through the driver library.
#include "archive/zprojectdocsU.h"
#include "bench/KelBenchDatabaseU.h"
#include "core/KelAppU.h"

// The application connected to the benchmark's database, its schema made first: the workspace reads
// through the application's connection.
void KelBenchConnectApp(TKelApp& app, const TKelBenchDatabase& database);

// A generated project of `documents` documents, three small files each; returns its key.
qlonglong KelBenchProject(TKelConnection& db, int documents);

class TKelBenchSwitch {
public:
    // Make the projects first: this adds the project every switch starts from and opens the
    // workspace (offscreen unless told otherwise) on the application's connection.
    explicit TKelBenchSwitch(TKelConnection& db);

    // One untimed switch that must fill the lists: `documents` documents, three files the first.
    void Check(qlonglong project, int documents);
    // Seconds of one switch to `project`; each starts from another project, so it loads its lists anew.
    double Switch(qlonglong project);
    // Seconds of the same three queries through KelBareRead, values kept.
    double Bare(qlonglong project);

private:
    TKelConnection& m_db;
    qlonglong m_start;
    Tzprojectdocsf m_screen;
};
