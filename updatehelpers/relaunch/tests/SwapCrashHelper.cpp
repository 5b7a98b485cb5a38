// Replaces a bundle as the relaunch tool does and kills itself the count-th time it reaches the named pause point:
//   vt_test_swap_crash <pause-point> <count> <old-app-path> <new-app-path>
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/relaunch/VTRelaunchTool.h"

#include <csignal>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5)
        return 64;
    const std::string point = argv[1];
    const int count = atoi(argv[2]);
    int seen = 0;
    vtSetPausePointHandler([&](const std::string& reached) {
        if (reached == point && ++seen == count)
            raise(SIGKILL);
    });
    return vtRelaunchReplaceBundle(argv[3], argv[4], vtSystemFileMover());
}
