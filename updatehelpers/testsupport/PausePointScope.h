#pragma once

#include "updatehelpers/common/VTPausePoints.h"

// Steps in at the helpers' pause points while it exists.
struct PausePointScope {
    explicit PausePointScope(VTPausePointHandler handler) { vtSetPausePointHandler(std::move(handler)); }
    ~PausePointScope() { vtSetPausePointHandler(nullptr); }
    PausePointScope(const PausePointScope&) = delete;
    PausePointScope& operator=(const PausePointScope&) = delete;
};
