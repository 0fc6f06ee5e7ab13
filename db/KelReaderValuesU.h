#pragma once
// What both native row readers do with a value: find a named parameter, tell
// an ISO date by its shape, and turn date texts into the cells' numbers.
#include "db/KelRowReaderU.h"

#include <QVariantMap>

#include <cstddef>
#include <string_view>

// The value of ":name" (or "name"), names matched without letter case.
QVariant KelRowParameter(const QVariantMap& params, QString name);

// Whether text matches a pattern where '9' stands for any digit.
bool KelHasShape(const char* text, std::size_t size, std::string_view shape);
inline constexpr std::string_view KelDateShape = "9999-99-99";
inline constexpr std::string_view KelDateTimeShape = "9999-99-99 99:99:99";

// An ISO date ("yyyy-mm-dd") or date-time (with " hh:mm:ss[.fff]" or
// "Thh:mm:ss", local time) into a Date or DateTime cell; other text leaves
// the cell null.
void KelSetTemporal(TKelCell& cell, TKelFieldKind kind, const char* text, std::size_t size);
