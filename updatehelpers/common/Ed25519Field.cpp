/*
 * Holds the out-of-line part of the field arithmetic: conversion to and from 32 bytes, the two
 * fixed exponentiations, tests on the reduced value and the curve constants. An element can have
 * several limb forms, so the tests go through feToBytes, which picks the single form below p.
 * Inversion, the square-root power and the constant sqrtm1 share one addition chain and differ
 * only in their last few steps.
 */
#include "updatehelpers/common/Ed25519Field.h"

namespace ed25519 {

namespace {

// Copying avoids an unaligned or wrongly typed read, since p may point anywhere in a byte buffer.
uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;  // little-endian machine
}

// z^(2^250 - 1) and z^11, the shared head of both exponentiation chains.
void powChainHead(Fe& z2501, Fe& z11, const Fe& z) {
    // The numbers on the right are exponents of z. Squaring n times multiplies the exponent by
    // 2^n, so a run of n one-bits is shifted up and multiplied by itself to give 2n one-bits.
    Fe z2, z9, t0, t1, z50, z100;
    feSq(z2, z);                 // 2
    feSqTimes(t0, z2, 2);        // 8
    feMul(z9, t0, z);            // 9
    feMul(z11, z9, z2);          // 11
    feSq(t0, z11);               // 22
    feMul(t0, t0, z9);           // 2^5 - 1
    feSqTimes(t1, t0, 5);
    feMul(t0, t1, t0);           // 2^10 - 1
    Fe z10 = t0;
    feSqTimes(t1, t0, 10);
    feMul(t1, t1, t0);           // 2^20 - 1
    feSqTimes(t0, t1, 20);
    feMul(t0, t0, t1);           // 2^40 - 1
    feSqTimes(t0, t0, 10);
    feMul(z50, t0, z10);         // 2^50 - 1
    feSqTimes(t0, z50, 50);
    feMul(z100, t0, z50);        // 2^100 - 1
    feSqTimes(t0, z100, 100);
    feMul(t0, t0, z100);         // 2^200 - 1
    feSqTimes(t0, t0, 50);
    feMul(z2501, t0, z50);       // 2^250 - 1
}

void feFromSmall(Fe& h, uint64_t value) {
    feZero(h);
    h.v[0] = value;
}

CurveConstants makeConstants() {
    CurveConstants c;
    Fe numerator, denominator, inverse;
    feFromSmall(numerator, 121665);
    feNeg(numerator, numerator);
    feFromSmall(denominator, 121666);
    feInvert(inverse, denominator);
    feMul(c.d, numerator, inverse);
    feAdd(c.d2, c.d, c.d);

    // 2^((p-1)/4) = 2^(2^253 - 5) = (2^(2^250 - 1))^8 * 2^3
    Fe two, head, eleven, t;
    // The result squares to -1: p is 5 mod 8, so 2 is not a square and 2^((p-1)/2) = -1.
    feFromSmall(two, 2);
    powChainHead(head, eleven, two);
    feSqTimes(t, head, 3);           // 2^(2^253 - 8)
    Fe eight;
    feFromSmall(eight, 8);
    feMul(c.sqrtm1, t, eight);
    return c;
}

} // namespace

void feFromBytes(Fe& h, const uint8_t s[32]) {
    const uint64_t w0 = load64(s), w1 = load64(s + 8), w2 = load64(s + 16), w3 = load64(s + 24);
    // Limbs start at bits 0, 51, 102, 153 and 204. Limb 1, for example, takes the top 13 bits of
    // w0 and the low 38 of w1. The last mask drops bit 255.
    h.v[0] = w0 & kLimbMask;
    h.v[1] = ((w0 >> 51) | (w1 << 13)) & kLimbMask;
    h.v[2] = ((w1 >> 38) | (w2 << 26)) & kLimbMask;
    h.v[3] = ((w2 >> 25) | (w3 << 39)) & kLimbMask;
    h.v[4] = (w3 >> 12) & kLimbMask;
}

void feToBytes(uint8_t s[32], const Fe& h) {
    Fe t = h;
    // The first pass may push limb 0 over 2^51 again through the folded 19 * carry, and the second
    // settles it.
    feCarry(t);
    feCarry(t);
    // Now every limb is below 2^51 and the value below 2^255; subtract p once when the value is p or more.
    uint64_t q = (t.v[0] + 19) >> 51;
    q = (t.v[1] + q) >> 51;
    q = (t.v[2] + q) >> 51;
    q = (t.v[3] + q) >> 51;
    q = (t.v[4] + q) >> 51;
    t.v[0] += 19 * q;
    t.v[1] += t.v[0] >> 51;
    t.v[0] &= kLimbMask;
    t.v[2] += t.v[1] >> 51;
    t.v[1] &= kLimbMask;
    t.v[3] += t.v[2] >> 51;
    t.v[2] &= kLimbMask;
    t.v[4] += t.v[3] >> 51;
    t.v[3] &= kLimbMask;
    // Dropping bit 255 after adding 19 subtracts 2^255 - 19, so p comes out as 0 without a branch.
    t.v[4] &= kLimbMask;

    const uint64_t w[4] = {
        t.v[0] | (t.v[1] << 51),
        (t.v[1] >> 13) | (t.v[2] << 38),
        (t.v[2] >> 26) | (t.v[3] << 25),
        (t.v[3] >> 39) | (t.v[4] << 12),
    };
    std::memcpy(s, w, 32);
}

// Zero has no inverse and yields zero here.
void feInvert(Fe& out, const Fe& z) {
    Fe head, eleven;
    powChainHead(head, eleven, z);
    feSqTimes(head, head, 5);        // 2^255 - 32
    feMul(out, head, eleven);        // 2^255 - 21 = p - 2
}

void fePow22523(Fe& out, const Fe& z) {
    Fe head, eleven;
    powChainHead(head, eleven, z);
    feSqTimes(head, head, 2);        // 2^252 - 4
    feMul(out, head, z);             // 2^252 - 3
}

bool feIsNegative(const Fe& f) {
    uint8_t s[32];
    feToBytes(s, f);
    return s[0] & 1;
}

bool feIsNonZero(const Fe& f) {
    uint8_t s[32];
    feToBytes(s, f);
    uint8_t any = 0;
    for (uint8_t b : s)
        any |= b;
    return any != 0;
}

const CurveConstants& curveConstants() {
    // Built on the first call; C++ makes the initialization of a local static thread-safe.
    static const CurveConstants constants = makeConstants();
    return constants;
}

} // namespace ed25519
