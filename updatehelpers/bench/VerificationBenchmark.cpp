// Signature verification speed: a whole large file through the installer's verifier, one short message, and the
// same short message through libsodium for comparison. VT_BENCH_FILE names the large file (compare-peers.sh makes
// one and times `openssl dgst -sha512` on it in the same run); without it a 100 MB file is made here.
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/common/Sha512.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTSignatureVerifier.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct LargeFile {
    std::string path;
    size_t size = 0;
    std::string signature;
    std::string publicKey;
    bool ownsFile = false;

    LargeFile() {
        vtSetLogSink([](const std::string&) {});
        if (const char* given = getenv("VT_BENCH_FILE"); given && *given) {
            path = given;
        } else {
            const char* tmp = getenv("TMPDIR");
            path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vt-bench-" + std::to_string(getpid()) + ".bin";
            std::vector<char> block(1 << 20);
            std::mt19937_64 random(1);
            for (auto& b : block)
                b = char(random());
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            for (int i = 0; i < 100; ++i) {
                block[0] = char(i);
                if (write(fd, block.data(), block.size()) != ssize_t(block.size()))
                    abort();
            }
            close(fd);
            ownsFile = true;
        }
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat st;
        fstat(fd, &st);
        size = size_t(st.st_size);
        void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        uint8_t seed[32] = {42}, pk[32], sk[64], sig[64];
        ed25519KeyPairFromSeed(pk, sk, seed);
        ed25519Sign(sig, static_cast<const uint8_t*>(data), size, sk);
        munmap(data, size);
        close(fd);
        signature = base64Encode(sig, 64);
        publicKey = base64Encode(pk, 32);
    }
    ~LargeFile() {
        if (ownsFile)
            unlink(path.c_str());
    }
};

LargeFile& largeFile() {
    static LargeFile file;
    return file;
}

void BM_VerifyLargeFile(benchmark::State& state) {
    LargeFile& file = largeFile();
    for (auto _ : state) {
        const bool ok = VTSignatureVerifier::verifyFileAtPath(file.path, file.signature, file.publicKey);
        if (!ok)
            state.SkipWithError("verification failed");
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}
BENCHMARK(BM_VerifyLargeFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Sha512InMemory(benchmark::State& state) {
    std::vector<uint8_t> data(size_t(state.range(0)), 0x5a);
    uint8_t out[64];
    for (auto _ : state) {
        sha512Digest(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha512InMemory)->Arg(1 << 20);

struct ShortMessage {
    uint8_t publicKey[32], secretKey[64], signature[64];
    uint8_t message[64];
    ShortMessage() {
        uint8_t seed[32] = {3};
        for (int i = 0; i < 64; ++i)
            message[i] = uint8_t(i);
        ed25519KeyPairFromSeed(publicKey, secretKey, seed);
        ed25519Sign(signature, message, sizeof message, secretKey);
    }
};

void BM_VerifyShortMessage(benchmark::State& state) {
    const ShortMessage m;
    for (auto _ : state)
        benchmark::DoNotOptimize(ed25519Verify(m.signature, m.message, sizeof m.message, m.publicKey));
}
BENCHMARK(BM_VerifyShortMessage)->Unit(benchmark::kMicrosecond);

void BM_LibsodiumVerifyShortMessage(benchmark::State& state) {
    if (sodium_init() < 0)
        state.SkipWithError("libsodium unavailable");
    const ShortMessage m;
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_sign_verify_detached(m.signature, m.message, sizeof m.message, m.publicKey));
}
BENCHMARK(BM_LibsodiumVerifyShortMessage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
