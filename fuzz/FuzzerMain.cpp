// libFuzzer's side of a fuzz program: each input goes to the target's entry function (MORVANE_FUZZ_ENTRY).
#include <cstddef>
#include <cstdint>
#include <cstdio>

void MORVANE_FUZZ_ENTRY(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers log what they refuse; keep the fuzzer's own report readable (it writes to stderr).
    if (!std::freopen("/dev/null", "w", stdout))
        std::perror("stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MORVANE_FUZZ_ENTRY(data, size);
    return 0;
}
