// Stands in for an application inside test bundles: writes "<pid> <uid>" to "<bundle>.launched" beside its bundle
// (found from its own executable path, <bundle>/Contents/MacOS/<name>, or from the path it was started under when
// it runs from a sealed in-memory copy) and exits.
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int, char** argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    std::string path(self, size_t(length));
    if (path.starts_with("/memfd:"))
        path = argv[0];
    for (int i = 0; i < 3; ++i)
        path = path.substr(0, path.rfind('/'));
    const std::string marker = path + ".launched";
    FILE* out = fopen(marker.c_str(), "w");
    if (!out)
        return 1;
    fprintf(out, "%d %d\n", int(getpid()), int(getuid()));
    fclose(out);
    return 0;
}
