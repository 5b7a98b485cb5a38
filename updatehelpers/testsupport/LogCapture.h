/*
 * Registers itself as the log sink for its lifetime and stores lines under a mutex, so threads may
 * log while a test reads. The readers work on a copy made under the lock, which keeps searching
 * and joining from holding up the loggers.
 */
#pragma once

#include "updatehelpers/common/VTLog.h"

#include <mutex>
#include <string>
#include <vector>

// Collects every logged line while it exists.
class LogCapture {
public:
    LogCapture() {
        vtSetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    // Clears the sink because its lambda holds this object's address. No earlier sink is put back,
    // so captures must not overlap.
    ~LogCapture() { vtSetLogSink(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& text) const {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string joined() const {
        std::string all;
        for (const std::string& line : lines())
            all += line + "\n";
        return all;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
