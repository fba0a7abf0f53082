#!/usr/bin/env python3
"""Expected results of converting variants to the eight integer types.

Written from the conversion rules alone, independently of the library: for
every integer, Bool and floating source value below and every integer
target, prints one line

    <source type> <source bits, hex> <target type> <result> <stored bits, hex>

where the source bits are the value's raw 64-bit payload (floats as IEEE
bits), the result is 0 (exact) or 1 (did not fit), and the stored bits are
the target's value zero-extended from its width ("*" where any bits will do).
"""
import math
import struct

INT8, UINT8, INT16, UINT16, INT32, UINT32, INT64, UINT64 = range(2, 10)
BOOL, FLOAT32, FLOAT64 = 1, 10, 11
INTEGERS = [INT8, UINT8, INT16, UINT16, INT32, UINT32, INT64, UINT64]
WIDTH = {INT8: 8, UINT8: 8, INT16: 16, UINT16: 16, INT32: 32, UINT32: 32, INT64: 64, UINT64: 64}


def signed(t):
    return t % 2 == 0


def limits(t):
    w = WIDTH[t]
    return (-(1 << (w - 1)), (1 << (w - 1)) - 1) if signed(t) else (0, (1 << w) - 1)


def from_bits(t, bits):
    w = WIDTH[t]
    v = bits & ((1 << w) - 1)
    if signed(t) and v >= 1 << (w - 1):
        v -= 1 << w
    return v


def store(t, value):
    return value & ((1 << WIDTH[t]) - 1)


def integer_source(s, bits, t):
    v = from_bits(s, bits)
    lo, hi = limits(t)
    result = 0 if lo <= v <= hi else 1
    if s == UINT32 and signed(t) and WIDTH[t] <= 32:
        result = 1
    elif s == UINT64 and signed(t):
        v = from_bits(INT64, bits)
        result = 0 if WIDTH[t] == 64 or lo <= v <= hi else 1
    return result, store(t, v)


def float_source(x, t):
    if math.isnan(x):
        return 1, 0
    if WIDTH[t] == 64:
        outside = (x < -2.0**63 or x >= 2.0**63) if signed(t) else (x < 0 or x >= 2.0**64)
    else:
        lo, hi = limits(t)
        outside = x < lo or x > hi
    return (1 if outside else 0), store(t, int(x))


def main():
    values = [0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000,
              0xFFFFFFFF, 0x100000000, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFFFFFFFFFF,
              0xFFFFFFFFFFFFFF80, 0xFFFFFFFF80000000, 0x123456789ABCDEF0]
    for s in INTEGERS:
        for raw in values:
            bits = store(s, raw)
            for t in INTEGERS:
                if s == t:
                    continue
                result, stored = integer_source(s, bits, t)
                print(f"{s} {bits:x} {t} {result} {stored:x}")
    for raw in (0, 1, 5, 0x80000000):
        for t in INTEGERS:
            print(f"{BOOL} {raw:x} {t} 1 {1 if raw else 0:x}")
    doubles = [0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 127.0, 127.5, -128.0, -128.5, 255.0, 255.5, 256.0, -1.0,
               32767.5, 65535.0, 65536.0, 2147483647.0, 2147483647.5, -2147483648.0, -2147483649.0,
               4294967295.0, 4294967296.0, 2.0**53, 2.0**63, -2.0**63, 2.0**64, 1e19, -1e19, 1e300,
               float("nan"), float("inf")]
    for x in doubles:
        bits = struct.unpack("<Q", struct.pack("<d", x))[0]
        for t in INTEGERS:
            if math.isinf(x):
                # Out of every range; the bits stored are the implementation's choice.
                print(f"{FLOAT64} {bits:x} {t} 1 *")
                continue
            result, stored = float_source(x, t)
            print(f"{FLOAT64} {bits:x} {t} {result} {stored:x}")
    for x in (0.5, -1.25, 300.75, 70000.0, 3e9, float("nan")):
        bits = struct.unpack("<I", struct.pack("<f", x))[0]
        single = struct.unpack("<f", struct.pack("<f", x))[0]
        for t in INTEGERS:
            result, stored = float_source(single, t)
            print(f"{FLOAT32} {bits:x} {t} {result} {stored:x}")


if __name__ == "__main__":
    main()
