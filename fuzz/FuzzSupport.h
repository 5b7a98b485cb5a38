#pragma once

// Small helpers for the fuzz programs' entry functions (header only, so that every target builds it with its own
// instrumentation).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace FuzzSupport {

// Ends the run when an invariant of the reader does not hold, so that fuzzing and the corpus replay notice it.
inline void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken invariant: %s\n", what);
    std::abort();
}

// A private folder for this process's files, removed when the process ends normally.
inline const std::filesystem::path& scratchFolder()
{
    // Never destroyed: the exit handler runs after function-local statics are gone, and must still see the path.
    static const std::filesystem::path* const folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-fuzz.XXXXXX").string();
        require(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return new std::filesystem::path(pattern);
    }();
    return *folder;
}

} // namespace FuzzSupport
