#pragma once
// The project and document the editor tests store their pages under, and the table of those pages.
#include <QString>

inline const QString EditorFiles = QStringLiteral("{archive}.VYPROJ_DOCS_FOLDERS");
constexpr int EditorProject = 1001;
constexpr int EditorDocument = 2000;
