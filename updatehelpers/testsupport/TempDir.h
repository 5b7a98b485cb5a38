#pragma once

#include <string>

// A private temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& base = std::string());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& contents, unsigned mode = 0644);
std::string readFile(const std::string& path);
bool pathExists(const std::string& path);
void makeDirectories(const std::string& path);

// Every item below a path (the path itself included) with its type, mode, owner, inode and bytes or link target,
// in a fixed order: two equal snapshots mean the tree is byte for byte the same and was not replaced.
std::string treeSnapshot(const std::string& path);
