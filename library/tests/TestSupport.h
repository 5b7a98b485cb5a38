#pragma once

// Pumping the main loop in the library gateway's tests.

#include "platform/testing/EventPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>



#include "library/AssetSelection.h"

// Selections above `limit` photos are asked about through the library's queries while it lives, as a large
// selection is: tests take that path with a few photos.
class ScopedObjectLimit {
public:
    explicit ScopedObjectLimit(int limit) : m_before(AssetSelection::objectLimit())
    {
        AssetSelection::setObjectLimitForTesting(limit);
    }
    ~ScopedObjectLimit() { AssetSelection::setObjectLimitForTesting(m_before); }
    ScopedObjectLimit(const ScopedObjectLimit&) = delete;
    ScopedObjectLimit& operator=(const ScopedObjectLimit&) = delete;

private:
    int m_before;
};
