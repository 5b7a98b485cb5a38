/*
 * Gives tests a throwaway folder, small file helpers and a way to turn a folder tree into
 * comparable text. A snapshot is one recursive walk that appends to a single string, taking names
 * from sortedEntries and bytes from readFile. Failing to create the folder or write a file throws,
 * while reading something absent gives an empty result.
 */
#include "updatehelpers/testsupport/TempDir.h"

#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

TempDir::TempDir(const std::string& base) {
    std::string root = base;
    if (root.empty()) {
        const char* tmp = getenv("TMPDIR");
        root = tmp && *tmp ? tmp : "/tmp";
    }
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the root
    // must already exist.
    std::string pattern = root + "/vt-test.XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed in " + root);
    path_ = pattern;
}

TempDir::~TempDir() {
    // Tests may leave read-only folders behind; make them removable first.
    VTPathItems::removeItem(path_, nullptr);
}

void writeFile(const std::string& path, const std::string& contents, unsigned mode) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
    // The umask does not apply to chmod, so the file gets exactly this mode even if it existed
    // before.
    chmod(path.c_str(), mode);
}

// A missing file reads as an empty string, just like an empty one; waitForLaunchMarker relies on
// this while polling.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool pathExists(const std::string& path) { return VTPathItems::itemExists(path); }

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b", and the empty text before the first
// slash is skipped. Results of mkdir are ignored, so existing folders are fine.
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

std::vector<std::string> sortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order; sorting is what makes two snapshots comparable.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

void snapshotInto(const std::string& path, const std::string& name, std::string* out) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        *out += name + " missing\n";
        return;
    }
    *out += name + " mode=" + std::to_string(st.st_mode) + " uid=" + std::to_string(st.st_uid)
            + " gid=" + std::to_string(st.st_gid) + " ino=" + std::to_string(st.st_ino);
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        *out += " -> " + std::string(target, length > 0 ? size_t(length) : 0) + "\n";
        return;
    }
    if (S_ISREG(st.st_mode)) {
        const std::string bytes = readFile(path);
        *out += " size=" + std::to_string(bytes.size()) + "\n" + bytes + "\n";
        return;
    }
    *out += "\n";
    if (!S_ISDIR(st.st_mode))
        return;
    for (const std::string& child : sortedEntries(path))
        snapshotInto(path + "/" + child, name + "/" + child, out);
}

} // namespace

std::string treeSnapshot(const std::string& path) {
    std::string out;
    snapshotInto(path, ".", &out);
    return out;
}
