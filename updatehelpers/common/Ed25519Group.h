#pragma once

// Points of edwards25519 in the usual coordinate systems: projective (P2), extended (P3), completed (P1P1),
// affine precomputed (Precomp: y+x, y-x, 2dxy) and cached (Y+X, Y-X, Z, 2dT).

#include "updatehelpers/common/Ed25519Field.h"

namespace ed25519 {

struct GeP2 { Fe X, Y, Z; };
struct GeP3 { Fe X, Y, Z, T; };
struct GeP1P1 { Fe X, Y, Z, T; };
struct GePrecomp { Fe yplusx, yminusx, xy2d; };
struct GeCached { Fe YplusX, YminusX, Z, T2d; };

void geP3Zero(GeP3& h);
void geP3ToP2(GeP2& r, const GeP3& p);
void geP3ToCached(GeCached& r, const GeP3& p);
void geP1P1ToP2(GeP2& r, const GeP1P1& p);
void geP1P1ToP3(GeP3& r, const GeP1P1& p);
void geP2Dbl(GeP1P1& r, const GeP2& p);
void geP3Dbl(GeP1P1& r, const GeP3& p);
void geAdd(GeP1P1& r, const GeP3& p, const GeCached& q);
void geSub(GeP1P1& r, const GeP3& p, const GeCached& q);
void geMadd(GeP1P1& r, const GeP3& p, const GePrecomp& q);
void geMsub(GeP1P1& r, const GeP3& p, const GePrecomp& q);
void geP2ToBytes(uint8_t s[32], const GeP2& h);
void geP3ToBytes(uint8_t s[32], const GeP3& h);

// Decodes an encoding to the negated point. y is taken modulo p and x = 0 with the sign bit set is accepted.
// Returns false when the encoding is not a point of the curve.
bool geFromBytesNegateVartime(GeP3& h, const uint8_t s[32]);

// [a]A + [b]B, variable time; both scalars are 32-byte little-endian values below 2^256 (not reduced).
void geDoubleScalarMultVartime(GeP2& r, const uint8_t a[32], const GeP3& A, const uint8_t b[32]);

// [a]B in constant time; a is a 32-byte little-endian scalar with a[31] <= 127.
void geScalarMultBase(GeP3& h, const uint8_t a[32]);

// The base point and the odd multiples B, 3B, ..., 15B in affine form, built once from the standard base point.
const GeP3& basePoint();
const GePrecomp* baseOddMultiples();

} // namespace ed25519
