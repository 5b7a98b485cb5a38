#pragma once

// Pumping the main loop in the library gateway's tests.

#include "platform/testing/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>


