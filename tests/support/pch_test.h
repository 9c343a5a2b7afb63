#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../../src/core/pch.h"
