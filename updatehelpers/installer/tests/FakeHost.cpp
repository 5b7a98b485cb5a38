// Stands in for the application in service-mode tests:
//   vt_test_fake_host <socket> <log-file> <quit|stay|silent> <reported-pid|self> [token-file]
// It connects, presents the host token read from the token file (when given) in its frame, asks the installer to
// start, and writes every message it receives as a line to the log file. With
// "quit" the application quits once the update is prepared, while a child it leaves behind keeps listening, so
// the final result is still recorded.
#include "updatehelpers/installer/VTErrorCoding.h"
#include "updatehelpers/installer/VTServiceMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void record(const std::string& path, const std::string& line) {
    FILE* out = fopen(path.c_str(), "a");
    if (!out)
        return;
    fprintf(out, "%s\n", line.c_str());
    fclose(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6)
        return 64;
    const std::string log = argv[2];
    const bool quit = std::string(argv[3]) == "quit";
    const int reported = std::string(argv[4]) == "self" ? int(getpid()) : atoi(argv[4]);

    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        record(log, "connect-failed");
        return 1;
    }
    record(log, "connected " + std::to_string(getpid()));
    if (std::string(argv[3]) == "silent") {
        // Says nothing and holds the connection until the installer closes it.
        char byte;
        while (recv(fd, &byte, 1, 0) > 0) {
        }
        record(log, "closed");
        return 0;
    }
    if (argc == 6) {
        FILE* in = fopen(argv[5], "rb");
        std::string token;
        char chunk[256];
        size_t got;
        while (in && (got = fread(chunk, 1, sizeof chunk, in)) > 0)
            token.append(chunk, got);
        if (in)
            fclose(in);
        const std::string frame = VTServiceMessages::tokenFrame(token).value_or(std::string());
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    }
    const std::string start = VTServiceMessages::startInstallation(reported);
    send(fd, start.data(), start.size(), MSG_NOSIGNAL);

    std::string buffer(VTServiceMessages::kMaximumMessageSize, '\0');
    for (;;) {
        const ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            record(log, "closed");
            return 0;
        }
        const auto message = VTServiceMessages::decode(buffer.substr(0, size_t(got)));
        if (!message) {
            record(log, "unreadable");
            continue;
        }
        using namespace VTServiceMessages;
        if (message->selector == kDidExtractUpdate) {
            record(log, "extracted");
        } else if (message->selector == kDidReportProgress) {
            char text[64];
            snprintf(text, sizeof text, "progress %.2f", VTPlist::real(message->body.get(), kProgressValueKey).value_or(-1));
            record(log, text);
        } else if (message->selector == kDidPrepareUpdate) {
            record(log, "prepared");
            if (quit && fork() != 0)
                _exit(0);  // the application quits; its child keeps the connection
        } else if (message->selector == kDidFinish) {
            const bool success = VTPlist::boolean(message->body.get(), kSuccessKey).value_or(false);
            const auto error = vtErrorFromPlist(VTPlist::item(message->body.get(), kErrorKey));
            record(log, std::string("finished ") + (success ? "1" : "0")
                            + (error ? " " + std::to_string(error->code) + " " + error->description : std::string()));
        } else {
            record(log, "unknown " + message->selector);
        }
    }
}
