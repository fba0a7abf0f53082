#!/usr/bin/env python3
"""Independent writer of enciphered import files and of the keyed keystream.

The keystream generator has N byte entries (N a power of two): entry k starts
as k & 0xFF, the key schedule mixes in the key repeated to N bytes, and each
output byte swaps two entries, as RC4 does for N = 256. The key-check block is
the pattern 00 01 .. FF enciphered with RC4 (N = 256); the contents are one
LZW section enciphered with N = 512, starting at offset 264.

  cipher_import.py keystream N KEYHEX COUNT OUT
  cipher_import.py make-import KEYHEX PLAIN OUT
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import container_lzw  # noqa: E402

IDENTIFIER = (0x897364D5, 0x8E9764B5)
CONTAINER_STATE_SIZE = 512
CHECK_PATTERN = bytes(range(256))


def keystream(size, key, count):
    state = [k & 0xFF for k in range(size)]
    j = 0
    for k in range(size):
        j = (j + key[k % len(key)] + state[k]) % size
        state[k], state[j] = state[j], state[k]
    i = j = 0
    out = bytearray()
    for _ in range(count):
        i = (i + 1) % size
        j = (j + state[i]) % size
        state[i], state[j] = state[j], state[i]
        out.append(state[(state[i] + state[j]) % size])
    return bytes(out)


def xor(data, stream):
    return bytes(a ^ b for a, b in zip(data, stream))


def make_import(key, plain):
    check = xor(CHECK_PATTERN, keystream(256, key, 256))
    code_stream = container_lzw.encode(plain)
    body = xor(code_stream, keystream(CONTAINER_STATE_SIZE, key, len(code_stream)))
    return struct.pack("<II", *IDENTIFIER) + check + body


def main(argv):
    if len(argv) == 6 and argv[1] == "keystream":
        result = keystream(int(argv[2]), bytes.fromhex(argv[3]), int(argv[4]))
        target = argv[5]
    elif len(argv) == 5 and argv[1] == "make-import":
        with open(argv[3], "rb") as source:
            result = make_import(bytes.fromhex(argv[2]), source.read())
        target = argv[4]
    else:
        sys.stderr.write(__doc__)
        return 2
    with open(target, "wb") as out:
        out.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
