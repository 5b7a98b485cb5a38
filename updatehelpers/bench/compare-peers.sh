#!/usr/bin/env bash
# Times signature verification against its peers in one run, on the same 100 MB file:
#   verifying the file's signature  vs  `openssl dgst -sha512` on it (target: at least 0.5x its throughput)
#   one short-message verification  vs  libsodium's crypto_sign_verify_detached (target: at most 1.5x its time)
# usage: updatehelpers/bench/compare-peers.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="${1:-$here/../../build}"
bench="$build/bench/updatehelpers_verification_bench"
[ -x "$bench" ] || { echo "compare-peers: build the benchmarks first ($bench missing)" >&2; exit 1; }
command -v openssl >/dev/null || { echo "compare-peers: openssl is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vt-peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
file="$work/update.bin"
head -c $((100 * 1024 * 1024)) /dev/urandom >"$file"

# openssl: best of five runs (the file is in the page cache after the first).
openssl dgst -sha512 "$file" >/dev/null
best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  openssl dgst -sha512 "$file" >/dev/null
  end=$(date +%s%N)
  ns=$((end - start))
  if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
done
openssl_mbs=$(awk -v ns="$best" 'BEGIN { printf "%.1f", 100 * 1e9 / ns }')

csv=$(VT_BENCH_FILE="$file" "$bench" --benchmark_format=csv \
  --benchmark_filter='BM_VerifyLargeFile|BM_VerifyShortMessage|BM_LibsodiumVerifyShortMessage' 2>/dev/null)
field() { echo "$csv" | awk -F, -v name="\"$1" -v col="$2" 'index($1, name) == 1 && (substr($1, length(name) + 1, 1) == "\"" || substr($1, length(name) + 1, 1) == "/") { print $col }'; }
ours_bytes=$(field BM_VerifyLargeFile 6)
ours_mbs=$(awk -v b="$ours_bytes" 'BEGIN { printf "%.1f", b / 1048576 }')
ours_us=$(field BM_VerifyShortMessage 3)
sodium_us=$(field BM_LibsodiumVerifyShortMessage 3)

echo "100 MB file: verification $ours_mbs MB/s, openssl dgst -sha512 $openssl_mbs MB/s," \
  "ratio $(awk -v a="$ours_mbs" -v b="$openssl_mbs" 'BEGIN { printf "%.2f", a / b }') (target >= 0.50)"
echo "short message: verification $ours_us us, libsodium $sodium_us us," \
  "ratio $(awk -v a="$ours_us" -v b="$sodium_us" 'BEGIN { printf "%.2f", a / b }') (target <= 1.50)"
