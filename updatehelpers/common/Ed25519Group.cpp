/*
 * Implements decoding, encoding, doubling and addition of curve points, and two scalar
 * multiplications on top of them. Doublings and additions yield a completed point (P1P1), which
 * becomes P2 when only a doubling or encoding follows, or P3 when an addition needs T. Precomputed
 * tables are built on first use from basePoint(), which itself needs the curve constants.
 * geDoubleScalarMultVartime branches on its digits and so suits public scalars, while
 * geScalarMultBase reads its table with masks and can take secret ones.
 */
#include "updatehelpers/common/Ed25519Group.h"

#include <array>

namespace ed25519 {

// The neutral element (0, 1), with T = XY/Z = 0.
void geP3Zero(GeP3& h) {
    feZero(h.X);
    feOne(h.Y);
    feOne(h.Z);
    feZero(h.T);
}

static void geP2Zero(GeP2& h) {
    feZero(h.X);
    feOne(h.Y);
    feOne(h.Z);
}

// Neutral element in table form: y+x = y-x = 1 and 2dxy = 0. Adding it leaves a point unchanged,
// which is how a zero digit is handled.
static void gePrecompZero(GePrecomp& h) {
    feOne(h.yplusx);
    feOne(h.yminusx);
    feZero(h.xy2d);
}

void geP3ToP2(GeP2& r, const GeP3& p) {
    r.X = p.X;
    r.Y = p.Y;
    r.Z = p.Z;
}

void geP3ToCached(GeCached& r, const GeP3& p) {
    feAdd(r.YplusX, p.Y, p.X);
    feSub(r.YminusX, p.Y, p.X);
    r.Z = p.Z;
    feMul(r.T2d, p.T, curveConstants().d2);
}

void geP1P1ToP2(GeP2& r, const GeP1P1& p) {
    // A completed point means x = X/Z and y = Y/T, so ZT is the common denominator. This takes
    // three multiplications; geP1P1ToP3 spends a fourth on T.
    feMul(r.X, p.X, p.T);
    feMul(r.Y, p.Y, p.Z);
    feMul(r.Z, p.Z, p.T);
}

void geP1P1ToP3(GeP3& r, const GeP1P1& p) {
    feMul(r.X, p.X, p.T);
    feMul(r.Y, p.Y, p.Z);
    feMul(r.Z, p.Z, p.T);
    feMul(r.T, p.X, p.Y);
}

// Gives x = 2XY / (Y^2 - X^2) and y = (Y^2 + X^2) / (2Z^2 - Y^2 + X^2). 2XY is obtained as (X+Y)^2
// - (X^2 + Y^2). T of the input isn't needed, so P2 is enough. The steps reuse the fields of r as
// scratch space, so their order matters.
void geP2Dbl(GeP1P1& r, const GeP2& p) {
    Fe t0;
    feSq(r.X, p.X);
    feSq(r.Z, p.Y);
    feSq(r.T, p.Z);
    feAdd(r.T, r.T, r.T);
    feAdd(r.Y, p.X, p.Y);
    feSq(t0, r.Y);
    feAdd(r.Y, r.Z, r.X);
    feSub(r.Z, r.Z, r.X);
    feSub(r.X, t0, r.Y);
    feSub(r.T, r.T, r.Z);
}

void geP3Dbl(GeP1P1& r, const GeP3& p) {
    GeP2 q;
    geP3ToP2(q, p);
    geP2Dbl(r, q);
}

namespace {

// The last step of the additions below: r.Z, r.Y and r.T hold the three products, t0 the doubled Z.
template <bool Subtract>
inline void geAddFinish(GeP1P1& r, const Fe& t0) {
    // r.X must be formed before r.Y is overwritten, and below r.Z before r.T, because each pair is
    // built from the same two values.
    feSub(r.X, r.Z, r.Y);
    feAdd(r.Y, r.Z, r.Y);
    if constexpr (Subtract) {
        feSub(r.Z, t0, r.T);
        feAdd(r.T, t0, r.T);
    } else {
        feAdd(r.Z, t0, r.T);
        feSub(r.T, t0, r.T);
    }
}

// p + q, or p - q: subtracting adds the negated point, which swaps y+x with y-x and negates the 2dT (2dxy) term.
// The choice is made at compile time, so both forms stay branch-free.
template <bool Subtract>
inline void geAddCached(GeP1P1& r, const GeP3& p, const GeCached& q) {
    Fe t0;
    feAdd(r.X, p.Y, p.X);
    feSub(r.Y, p.Y, p.X);
    feMul(r.Z, r.X, Subtract ? q.YminusX : q.YplusX);
    feMul(r.Y, r.Y, Subtract ? q.YplusX : q.YminusX);
    feMul(r.T, q.T2d, p.T);
    feMul(r.X, p.Z, q.Z);
    feAdd(t0, r.X, r.X);
    geAddFinish<Subtract>(r, t0);
}

// The same with an affine precomputed q (Z = 1).
template <bool Subtract>
inline void geAddPrecomp(GeP1P1& r, const GeP3& p, const GePrecomp& q) {
    Fe t0;
    feAdd(r.X, p.Y, p.X);
    feSub(r.Y, p.Y, p.X);
    feMul(r.Z, r.X, Subtract ? q.yminusx : q.yplusx);
    feMul(r.Y, r.Y, Subtract ? q.yplusx : q.yminusx);
    feMul(r.T, q.xy2d, p.T);
    feAdd(t0, p.Z, p.Z);
    geAddFinish<Subtract>(r, t0);
}

} // namespace

void geAdd(GeP1P1& r, const GeP3& p, const GeCached& q) { geAddCached<false>(r, p, q); }
void geSub(GeP1P1& r, const GeP3& p, const GeCached& q) { geAddCached<true>(r, p, q); }
void geMadd(GeP1P1& r, const GeP3& p, const GePrecomp& q) { geAddPrecomp<false>(r, p, q); }
void geMsub(GeP1P1& r, const GeP3& p, const GePrecomp& q) { geAddPrecomp<true>(r, p, q); }

void geP2ToBytes(uint8_t s[32], const GeP2& h) {
    Fe recip, x, y;
    feInvert(recip, h.Z);
    feMul(x, h.X, recip);
    feMul(y, h.Y, recip);
    feToBytes(s, y);
    // y is reduced below p, so bit 255 is free to carry the low bit of x.
    s[31] ^= uint8_t(feIsNegative(x) << 7);
}

void geP3ToBytes(uint8_t s[32], const GeP3& h) {
    GeP2 p;
    geP3ToP2(p, h);
    geP2ToBytes(s, p);
}

// Solves x^2 = u/v for x by raising to a fixed power, which avoids a separate inversion. When
// false is returned, h has already been partly overwritten.
bool geFromBytesNegateVartime(GeP3& h, const uint8_t s[32]) {
    const CurveConstants& k = curveConstants();
    Fe u, v, v3, vxx, check;
    feFromBytes(h.Y, s);
    feOne(h.Z);
    feSq(u, h.Y);
    feMul(v, u, k.d);
    feSub(u, u, h.Z);       // u = y^2 - 1
    feAdd(v, v, h.Z);       // v = d y^2 + 1

    feSq(v3, v);
    feMul(v3, v3, v);       // v^3
    feSq(h.X, v3);
    feMul(h.X, h.X, v);
    feMul(h.X, h.X, u);     // u v^7
    fePow22523(h.X, h.X);   // (u v^7)^((p-5)/8)
    feMul(h.X, h.X, v3);
    feMul(h.X, h.X, u);     // u v^3 (u v^7)^((p-5)/8)

    // If u/v is a square, v x^2 is now u or -u. In the second case multiplying x by sqrt(-1)
    // corrects the sign; if neither holds there is no such x.
    feSq(vxx, h.X);
    feMul(vxx, vxx, v);
    feSub(check, vxx, u);
    if (feIsNonZero(check)) {
        feAdd(check, vxx, u);
        if (feIsNonZero(check))
            return false;
        feMul(h.X, h.X, k.sqrtm1);
    }
    // Equal signs mean the root is the encoded x, so it is flipped to give the negated point. With
    // x = 0 the negation changes nothing.
    if (feIsNegative(h.X) == bool(s[31] >> 7))
        feNeg(h.X, h.X);
    feMul(h.T, h.X, h.Y);
    return true;
}

namespace {

// Signed digits, each 0 or odd with |digit| <= 15; a non-zero digit is followed by zeros within its window.
void slide(signed char r[256], const uint8_t a[32]) {
    for (int i = 0; i < 256; ++i)
        r[i] = 1 & (a[i >> 3] >> (i & 7));
    for (int i = 0; i < 256; ++i) {
        if (!r[i])
            continue;
        for (int b = 1; b <= 6 && i + b < 256; ++b) {
            if (!r[i + b])
                continue;
            if (r[i] + (r[i + b] << b) <= 15) {
                r[i] = static_cast<signed char>(r[i] + (r[i + b] << b));
                r[i + b] = 0;
            } else if (r[i] - (r[i + b] << b) >= -15) {
                r[i] = static_cast<signed char>(r[i] - (r[i + b] << b));
                // Subtracting instead of adding 2^(i+b) leaves 2^(i+b+1) too little, so a one is
                // carried in from position i + b: ones turn to zero until a zero takes it.
                for (int k = i + b; k < 256; ++k) {
                    if (!r[k]) {
                        r[k] = 1;
                        break;
                    }
                    r[k] = 0;
                }
            } else {
                break;
            }
        }
    }
}

// Scales to Z = 1, which costs an inversion per entry but saves a multiplication in each later
// addition.
void toPrecomp(GePrecomp& r, const GeP3& p) {
    Fe recip, x, y;
    feInvert(recip, p.Z);
    feMul(x, p.X, recip);
    feMul(y, p.Y, recip);
    feAdd(r.yplusx, y, x);
    feSub(r.yminusx, y, x);
    feMul(r.xy2d, x, y);
    feMul(r.xy2d, r.xy2d, curveConstants().d2);
}

GeP3 makeBasePoint() {
    // The standard base point: y = 4/5 with x even, encoded as 0x58 followed by 31 bytes of 0x66.
    uint8_t encoding[32];
    encoding[0] = 0x58;
    for (int i = 1; i < 32; ++i)
        encoding[i] = 0x66;
    GeP3 negated;
    geFromBytesNegateVartime(negated, encoding);
    // Decoding yields -B, so x and T = xy are negated back; Y and Z are the same for both points.
    GeP3 b = negated;
    feNeg(b.X, negated.X);
    feNeg(b.T, negated.T);
    return b;
}

GeP3 toP3(const GeP1P1& p) {
    GeP3 r;
    geP1P1ToP3(r, p);
    return r;
}

std::array<GePrecomp, 8> makeBaseOddMultiples() {
    const GeP3& b = basePoint();
    std::array<GePrecomp, 8> table;
    GeP1P1 t;
    geP3Dbl(t, b);
    const GeP3 b2 = toP3(t);
    GeCached b2Cached;
    geP3ToCached(b2Cached, b2);
    GeP3 current = b;
    // Entry i holds (2i + 1)B, since each step adds 2B. An odd digit d is therefore found at d /
    // 2: digit 5 at index 2.
    for (int i = 0; i < 8; ++i) {
        toPrecomp(table[i], current);
        geAdd(t, current, b2Cached);
        current = toP3(t);
    }
    return table;
}

// table[i][j] = (j + 1) * 256^i * B, for the constant-time fixed-base multiplication.
using BaseTable = std::array<std::array<GePrecomp, 8>, 32>;

BaseTable makeBaseTable() {
    BaseTable table;
    GeP3 row = basePoint();
    GeP1P1 t;
    for (int i = 0; i < 32; ++i) {
        GeCached rowCached;
        geP3ToCached(rowCached, row);
        GeP3 multiple = row;
        for (int j = 0; j < 8; ++j) {
            toPrecomp(table[i][j], multiple);
            geAdd(t, multiple, rowCached);
            multiple = toP3(t);
        }
        // Eight doublings multiply the row's start by 256, the step between byte positions of the
        // scalar.
        for (int d = 0; d < 8; ++d) {
            geP3Dbl(t, row);
            row = toP3(t);
        }
    }
    return table;
}

const BaseTable& baseTable() {
    static const BaseTable table = makeBaseTable();
    return table;
}

unsigned equal(int8_t b, int8_t c) {
    const uint32_t x = uint8_t(b) ^ uint8_t(c);
    // Equal bytes give x = 0, and 0 - 1 wraps to all ones with the top bit set. A difference is 1
    // to 255, so the top bit stays 0.
    return (x - 1) >> 31;
}

unsigned negative(int8_t b) { return uint8_t(uint64_t(int64_t(b)) >> 63); }

void precompCmov(GePrecomp& t, const GePrecomp& u, unsigned b) {
    feCmov(t.yplusx, u.yplusx, b);
    feCmov(t.yminusx, u.yminusx, b);
    feCmov(t.xy2d, u.xy2d, b);
}

// Picks b * 256^pos * B for b in [-8, 8] without branching on b.
void selectFromTable(GePrecomp& t, int pos, int8_t b) {
    const BaseTable& table = baseTable();
    const unsigned bnegative = negative(b);
    // Absolute value without a branch: for b = -3 the mask keeps -3, and -3 - (-6) = 3. For b >= 0
    // nothing is subtracted.
    const int8_t babs = int8_t(b - int8_t((-int(bnegative) & b) * 2));
    gePrecompZero(t);
    // Reads all eight entries whatever the digit is, so memory access doesn't reveal it. For digit
    // 0 none matches and the neutral element remains.
    for (int j = 0; j < 8; ++j)
        precompCmov(t, table[pos][j], equal(babs, int8_t(j + 1)));
    // The negated point is computed for every digit and taken only when b is negative.
    GePrecomp minus;
    minus.yplusx = t.yminusx;
    minus.yminusx = t.yplusx;
    feNeg(minus.xy2d, t.xy2d);
    precompCmov(t, minus, bnegative);
}

} // namespace

void geDoubleScalarMultVartime(GeP2& r, const uint8_t a[32], const GeP3& A, const uint8_t b[32]) {
    const GePrecomp* bi = baseOddMultiples();
    signed char aslide[256], bslide[256];
    slide(aslide, a);
    slide(bslide, b);

    GeCached ai[8];
    GeP1P1 t;
    GeP3 u;
    // ai[i] becomes (2i + 1)A, matching the odd digits from slide.
    geP3ToCached(ai[0], A);
    geP3Dbl(t, A);
    const GeP3 a2 = toP3(t);
    for (int i = 0; i < 7; ++i) {
        geAdd(t, a2, ai[i]);
        geP1P1ToP3(u, t);
        geP3ToCached(ai[i + 1], u);
    }

    geP2Zero(r);
    // Leading zero digits would only double the neutral element. If both scalars are zero, r stays
    // neutral.
    int i = 255;
    while (i >= 0 && !aslide[i] && !bslide[i])
        --i;
    for (; i >= 0; --i) {
        // One doubling per bit serves both scalars. The costlier P3 form is made only when a digit
        // calls for an addition.
        geP2Dbl(t, r);
        if (aslide[i] > 0) {
            geP1P1ToP3(u, t);
            geAdd(t, u, ai[aslide[i] / 2]);
        } else if (aslide[i] < 0) {
            geP1P1ToP3(u, t);
            geSub(t, u, ai[(-aslide[i]) / 2]);
        }
        if (bslide[i] > 0) {
            geP1P1ToP3(u, t);
            geMadd(t, u, bi[bslide[i] / 2]);
        } else if (bslide[i] < 0) {
            geP1P1ToP3(u, t);
            geMsub(t, u, bi[(-bslide[i]) / 2]);
        }
        geP1P1ToP2(r, t);
    }
}

void geScalarMultBase(GeP3& h, const uint8_t a[32]) {
    int8_t e[64];
    for (int i = 0; i < 32; ++i) {
        e[2 * i] = int8_t(a[i] & 15);
        e[2 * i + 1] = int8_t((a[i] >> 4) & 15);
    }
    // Recentre the radix-16 digits into [-8, 8).
    int8_t carry = 0;
    // A digit of 8 or more borrows 16 from the next: 15 becomes -1 with carry 1. This halves the
    // table, as negative multiples come from negation.
    for (int i = 0; i < 63; ++i) {
        e[i] = int8_t(e[i] + carry);
        carry = int8_t((e[i] + 8) >> 4);
        e[i] = int8_t(e[i] - (carry << 4));
    }
    // With a[31] <= 127 the top digit is at most 7, so after the carry it is at most 8, the
    // largest multiple in the table.
    e[63] = int8_t(e[63] + carry);

    GeP1P1 r;
    GeP2 s;
    GePrecomp t;
    geP3Zero(h);
    // Odd digits weigh 16 * 256^(i/2), so they are summed first from the 256^(i/2) rows. The four
    // doublings then supply the factor 16, and the even digits use the same rows directly.
    for (int i = 1; i < 64; i += 2) {
        selectFromTable(t, i / 2, e[i]);
        geMadd(r, h, t);
        geP1P1ToP3(h, r);
    }
    geP3Dbl(r, h);
    geP1P1ToP2(s, r);
    geP2Dbl(r, s);
    geP1P1ToP2(s, r);
    geP2Dbl(r, s);
    geP1P1ToP2(s, r);
    geP2Dbl(r, s);
    geP1P1ToP3(h, r);
    for (int i = 0; i < 64; i += 2) {
        selectFromTable(t, i / 2, e[i]);
        geMadd(r, h, t);
        geP1P1ToP3(h, r);
    }
}

const GeP3& basePoint() {
    static const GeP3 b = makeBasePoint();
    return b;
}

const GePrecomp* baseOddMultiples() {
    // The static array owns the entries, so callers must not free the pointer.
    static const std::array<GePrecomp, 8> table = makeBaseOddMultiples();
    return table.data();
}

} // namespace ed25519
