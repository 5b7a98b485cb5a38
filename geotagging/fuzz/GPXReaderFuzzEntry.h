#pragma once

#include <cstddef>
#include <cstdint>

// Reads `data` as a GPX file in pieces of varying size, checks the invariants every loaded log keeps, and matches
// a few moments against the result. Aborts on a broken invariant, so that fuzzing and the corpus replay both
// notice it.
void fuzzGPXReader(const std::uint8_t* data, std::size_t size);
