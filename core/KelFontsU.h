#pragma once
// The layouts name Windows fonts; this maps them onto the fonts installed
// here that shape Arabic well (Noto Sans Arabic UI, DejaVu Sans).
#include <QFont>

QFont KelFont(const QString& layoutFamily, int pointSize, bool bold = false);
