#pragma once
// A multi-page TIFF or PDF read as a scanned stack: every page a black-and-white sheet, as the scan gives it.

#include <QStringList>

#include <functional>

class TPageStack;

// PDF pages are rendered at the multi-page scan's resolution.
constexpr int StackDotsPerInch = 200;

// Reads every page of the file into `stack` as the multi-page scan would deliver it: black and white
// in the program's 1-bit convention (other depths cut at middle grey), so its blank pages split it
// the same way.  A page that cannot be decoded is left out and the rest goes on; the answer names
// each page left out.  A file that cannot be read at all (missing, locked by a password, damaged,
// without pages) raises EKelError naming it, and nothing is added.
// `progress`(pages read, pages in all) is asked after each page; false stops there.
QStringList KelReadStackFile(const QString& fileName, TPageStack& stack,
                             const std::function<bool(int done, int total)>& progress = {});
