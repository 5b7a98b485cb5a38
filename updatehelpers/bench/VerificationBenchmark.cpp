/*
 * Times the installer's file verifier, the SHA-512 code and the Ed25519 code, alone and against
 * openssl and libsodium. The file benchmarks share one signed file, built on first use, while each
 * short-message benchmark builds its own message and key from a fixed seed. The paired benchmarks
 * run both sides in alternating rounds inside a single iteration, check that both gave the right
 * answers, and add one summary row with the median ratio and whether it meets the goal.
 */
#include "bench/support/BenchMain.h"
// Signature verification speed: a whole large file through the installer's verifier against `openssl dgst -sha512`
// on the same file, and one short message against libsodium's verification, each pair in alternating rounds.
// VT_BENCH_FILE names the large file; without it a 100 MB file is made here.
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/common/Sha512.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTSignatureVerifier.h"

#include "bench/support/BenchSummary.h"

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

// The file to verify, with its signature and public key in base64, the form passed to the
// verifier. The key comes from a fixed seed, so signing needs no stored key.
struct LargeFile {
    std::string path;
    size_t size = 0;
    std::string signature;
    std::string publicKey;
    bool ownsFile = false;

    LargeFile() {
        vtSetLogSink([](const std::string&) {});
        // An empty variable counts as unset. A file named by the caller is never deleted, because
        // ownsFile stays false on this path.
        if (const char* given = getenv("VT_BENCH_FILE"); given && *given) {
            path = given;
        } else {
            const char* tmp = getenv("TMPDIR");
            // The process id keeps runs that go on at the same time from writing to one file.
            path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vt-bench-" + std::to_string(getpid()) + ".bin";
            std::vector<char> block(1 << 20);
            std::mt19937_64 random(1);
            for (auto& b : block)
                b = char(random());
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            for (int i = 0; i < 100; ++i) {
                // One random block is reused 100 times, with its first byte set to the block
                // number so that no two blocks are equal. The result is 100 × 1,048,576 =
                // 104,857,600 bytes.
                block[0] = char(i);
                // A short write counts as failure too, since a smaller file would distort the
                // timing.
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
        // Signing takes the whole message as one buffer, so the file is mapped instead of read
        // into memory.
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
    // A local static is built on the first call, so a run that filters out the file benchmarks
    // never writes the file. Its destructor removes an owned file at normal exit.
    static LargeFile file;
    return file;
}

void BM_VerifyLargeFile(benchmark::State& state) {
    LargeFile& file = largeFile();
    for (auto _ : state) {
        const bool ok = VTSignatureVerifier::verifyFileAtPath(file.path, file.signature, file.publicKey);
        benchsummary::check(state, ok, "verification failed");
        benchmark::DoNotOptimize(ok);
    }
    // Total bytes over all iterations, from which the library reports throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}
BENCHMARK(BM_VerifyLargeFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Hashing alone, on a 1 MiB buffer in memory, without file access or signature arithmetic.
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

// The message is the bytes 0 to 63 and the seed is fixed. Ed25519 signatures are deterministic, so
// every instance holds the same key, message and signature.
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

// The result is not checked here; BM_VerifyShortMessageAgainstLibsodium checks the same signature
// before it starts timing.
void BM_VerifyShortMessage(benchmark::State& state) {
    const ShortMessage m;
    for (auto _ : state)
        benchmark::DoNotOptimize(ed25519Verify(m.signature, m.message, sizeof m.message, m.publicKey));
}
BENCHMARK(BM_VerifyShortMessage)->Unit(benchmark::kMicrosecond);

void BM_LibsodiumVerifyShortMessage(benchmark::State& state) {
    // sodium_init returns 0 the first time, 1 when the library is already set up and -1 on
    // failure, so repeated calls from several benchmarks pass.
    benchsummary::check(state, sodium_init() >= 0, "libsodium unavailable");
    const ShortMessage m;
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_sign_verify_detached(m.signature, m.message, sizeof m.message, m.publicKey));
}
BENCHMARK(BM_LibsodiumVerifyShortMessage)->Unit(benchmark::kMicrosecond);

// Whole-file verification against `openssl dgst -sha512` hashing the same (page-cached) file, in alternating rounds.
void BM_VerifyLargeFileAgainstOpenssl(benchmark::State& state) {
    LargeFile& file = largeFile();
    if (!benchsummary::check(state, benchsummary::havePeer("openssl"), "openssl is not installed"))
        return;
    for (auto _ : state) {
        bool ok = true;
        bool peerOk = true;
        // In both lambdas the work stands left of &&, so it runs in every round even after a
        // failure, and one bad round leaves the flag false. The openssl side includes the start of
        // its process.
        const auto paired = benchsummary::interleave(
            9, [&] { ok = VTSignatureVerifier::verifyFileAtPath(file.path, file.signature, file.publicKey) && ok; },
            [&] { peerOk = benchsummary::runProcess({"openssl", "dgst", "-sha512", file.path}) == 0 && peerOk; });
        benchsummary::check(state, ok, "verification failed");
        benchsummary::check(state, peerOk, "openssl did not hash the file");
        state.counters["ours_ms"] = paired.ours.median * 1e3;
        state.counters["openssl_ms"] = paired.peer.median * 1e3;
        state.counters["ratio"] = paired.ratio.median;
        const double megabytes = double(file.size) / 1e6;
        // Adding 0.5 before the cut to int rounds to the nearest megabyte: the generated file has
        // 104.86 million bytes and is shown as 105 MB. The ratio is openssl's time over ours, so
        // 0.5 means taking twice as long.
        benchsummary::addRow({"Verify the signature of a " + std::to_string(int(megabytes + 0.5)) + " MB file",
                              benchsummary::formatSpread(paired.ours, 1e3, "ms"), "≥ 0.5× the peer's throughput",
                              "`openssl dgst -sha512 FILE`, one process, file cached",
                              paired.ratio, paired.ratio.median >= 0.5});
    }
}
// One iteration, because the nine rounds are inside it and each iteration adds a summary row.
BENCHMARK(BM_VerifyLargeFileAgainstOpenssl)->Unit(benchmark::kMillisecond)->Iterations(1);

// One short-message verification against libsodium's, each round 2,000 of them, in alternating rounds.
void BM_VerifyShortMessageAgainstLibsodium(benchmark::State& state) {
    if (!benchsummary::check(state, sodium_init() >= 0, "libsodium unavailable"))
        return;
    const ShortMessage m;
    // Both sides verify the good signature and refuse it on a changed message, so neither is timed failing early.
    ShortMessage changed;
    // Byte 7 goes from 7 to 6. The signature still belongs to the unchanged message, so both
    // libraries must refuse it; libsodium reports success as 0, ours as true.
    changed.message[7] ^= 1;
    if (!benchsummary::check(state, ed25519Verify(m.signature, m.message, sizeof m.message, m.publicKey)
                                        && !ed25519Verify(m.signature, changed.message, sizeof m.message, m.publicKey)
                                        && crypto_sign_verify_detached(m.signature, m.message, sizeof m.message, m.publicKey) == 0
                                        && crypto_sign_verify_detached(m.signature, changed.message, sizeof m.message,
                                                                       m.publicKey) != 0,
                             "a signature did not verify, or a changed message passed"))
        return;
    constexpr int perRound = 2000;
    for (auto _ : state) {
        const auto paired = benchsummary::interleave(
            15,
            [&] {
                for (int i = 0; i < perRound; ++i)
                    benchmark::DoNotOptimize(ed25519Verify(m.signature, m.message, sizeof m.message, m.publicKey));
            },
            [&] {
                for (int i = 0; i < perRound; ++i)
                    benchmark::DoNotOptimize(
                        crypto_sign_verify_detached(m.signature, m.message, sizeof m.message, m.publicKey));
            });
        // A round's time covers 2,000 verifications, so a round of 0.1 s becomes 50 µs each. The
        // ratio needs no division, as both sides do the same number per round.
        benchsummary::Spread perVerification = paired.ours;
        for (double* v : {&perVerification.median, &perVerification.min, &perVerification.max})
            *v /= perRound;
        state.counters["ratio"] = paired.ratio.median;
        // The goal is at most 1.5 times libsodium's time: its time over ours at least 1/1.5.
        benchsummary::addRow({"Verify a short message", benchsummary::formatSpread(perVerification, 1e6, "µs"),
                              "≤ 1.5× the peer's time", "libsodium `crypto_sign_verify_detached`, same message",
                              paired.ratio, paired.ratio.median >= 1 / 1.5});
    }
}
BENCHMARK(BM_VerifyShortMessageAgainstLibsodium)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The BENCHMARK lines register their functions during static initialization, so all of them are
// known before main runs.
int main(int argc, char** argv)
{
    return benchsummary::runBenchmarks(argc, argv);
}
