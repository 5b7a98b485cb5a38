// Replays a fuzz program's seed corpus through its entry function (MORVANE_FUZZ_ENTRY) as an ordinary test, so
// that every build checks the seeds: a crash or a broken invariant aborts the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

void MORVANE_FUZZ_ENTRY(const std::uint8_t* data, std::size_t size);

TEST(FuzzCorpus, EverySeedReadsSafely)
{
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(MORVANE_FUZZ_CORPUS))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    const std::uint8_t nothing = 0;
    MORVANE_FUZZ_ENTRY(&nothing, 0);   // libFuzzer tries the empty input first
    ASSERT_GE(seeds.size(), 3u) << "a seed corpus needs a few inputs: " << MORVANE_FUZZ_CORPUS;
    for (const auto& seed : seeds) {
        std::ifstream file(seed, std::ios::binary);
        ASSERT_TRUE(file) << seed;
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(seed.filename().string());
        testing::internal::CaptureStdout();
        MORVANE_FUZZ_ENTRY(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        testing::internal::GetCapturedStdout();
    }
}
