#pragma once

// The running system's version, for the library choice's version rule: "15.0.0", or MORVANE_SYSTEM_VERSION when it
// is set. A stand-in until the shared system-version service is available here.
namespace SystemVersionSeam {

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

Version current();

} // namespace SystemVersionSeam
