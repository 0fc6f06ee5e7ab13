#pragma once
// What the test programs include, over the screens' set: built once and shared by every test.
#include "widgets.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
