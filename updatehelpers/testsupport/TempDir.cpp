#include "updatehelpers/testsupport/TempDir.h"

#include "updatehelpers/common/VTFileOperations.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TempDir::TempDir(const std::string& base) {
    std::string root = base;
    if (root.empty()) {
        const char* tmp = getenv("TMPDIR");
        root = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = root + "/vt-test.XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + root);
    path_ = pattern;
}

TempDir::~TempDir() {
    // Tests may leave read-only folders behind; make them removable first.
    VTFileOperations::removeItem(path_, nullptr);
}

void writeFile(const std::string& path, const std::string& contents, unsigned mode) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    chmod(path.c_str(), mode);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool pathExists(const std::string& path) { return VTFileOperations::itemExists(path); }

void makeDirectories(const std::string& path) {
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        partial = path.substr(0, slash);
        if (!partial.empty())
            mkdir(partial.c_str(), 0755);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
}
