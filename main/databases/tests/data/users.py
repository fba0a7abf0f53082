#!/usr/bin/env python3
"""Reads and writes the users database and its requirements file from their
layouts alone, with an RC4 of its own, for the users tests.

  users.py dump DB KEYFILE            one line per user: "slot N flags F id ID
                                      name NAME perms P failed K password
                                      FIELD history H" (H: filled entries)
  users.py verify DB KEYFILE ID PW    "yes" when the hashed password field of
                                      user ID is PW (hashlib.pbkdf2_hmac)
  users.py write DB KEYFILE SLOT FLAGS ID NAME PASSWORD PERMS
                                      writes a record with a plain-text
                                      password (as earlier versions did)
  users.py legacy DB SLOT PERMS ID NAME
                                      writes a 1224-byte record of the
                                      earlier user list (not enciphered)
  users.py pwreq PATH FLAGS MIN EXPIRY HISTORY ATTEMPTS
                                      writes a requirements file
  users.py pwreq-dump PATH            prints the five fields of a file
"""
import base64
import hashlib
import hmac
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import krmdb  # noqa: E402

ENTRY = 3384


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def text(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def users(path, key):
    for n, flags, data, empty in krmdb.slots(path):
        if empty:
            continue
        plain = rc4(key, data[:ENTRY])
        yield n, plain


def fields(plain):
    flags, = struct.unpack_from("<Q", plain, 0)
    return {
        "flags": flags,
        "id": text(plain[8:136]),
        "name": text(plain[136:264]),
        "password": text(plain[264:392]),
        "failed": struct.unpack_from("<I", plain, 416)[0],
        "history": [text(plain[420 + 128 * i:548 + 128 * i]) for i in range(20)],
        "perms": struct.unpack_from("<Q", plain, 2984)[0],
    }


def check_hash(field, password):
    parts = field.split("$")
    if len(parts) != 5 or parts[0] != "" or parts[1] != "pbkdf2-sha256":
        return False
    iterations = int(parts[2])
    salt = base64.b64decode(parts[3], validate=True)
    want = base64.b64decode(parts[4], validate=True)
    got = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations)
    return len(salt) == 16 and hmac.compare_digest(got, want)


def main(argv):
    command = argv[1]
    if command == "dump":
        key = open(argv[3], "rb").read()
        for n, plain in users(argv[2], key):
            f = fields(plain)
            filled = sum(1 for h in f["history"] if h)
            print(f"slot {n} flags {f['flags']} id {f['id']} name {f['name']} perms {f['perms']} "
                  f"failed {f['failed']} password {f['password']} history {filled}")
    elif command == "verify":
        key = open(argv[3], "rb").read()
        for n, plain in users(argv[2], key):
            f = fields(plain)
            if f["id"].lower() == argv[4].lower():
                print("yes" if check_hash(f["password"], argv[5]) else "no")
                return
        print("missing")
    elif command == "write":
        key = open(argv[3], "rb").read()
        plain = bytearray(ENTRY)
        struct.pack_into("<Q", plain, 0, int(argv[5], 0))
        plain[8:8 + len(argv[6])] = argv[6].encode()
        plain[136:136 + len(argv[7])] = argv[7].encode()
        plain[264:264 + len(argv[8])] = argv[8].encode()
        struct.pack_into("<Q", plain, 2984, int(argv[9], 0))
        krmdb.write_slot(argv[2], int(argv[4]), 0, rc4(key, bytes(plain)))
    elif command == "legacy":
        plain = bytearray(1224)
        struct.pack_into("<Q", plain, 0, int(argv[4], 0))
        plain[8:8 + len(argv[5])] = argv[5].encode()
        plain[72:72 + len(argv[6])] = argv[6].encode()
        krmdb.write_slot(argv[2], int(argv[3]), 0, bytes(plain))
    elif command == "pwreq":
        with open(argv[2], "wb") as f:
            f.write(struct.pack("<IIiQIiII", 0x23475639, 0x83947569, 1, int(argv[3], 0), int(argv[4]),
                                int(argv[5]), int(argv[6]), int(argv[7])))
    elif command == "pwreq-dump":
        data = open(argv[2], "rb").read()
        a, b, version, flags, minimum, expiry, history, attempts = struct.unpack("<IIiQIiII", data)
        print(f"{len(data)} {a:08x} {b:08x} {version} {flags:x} {minimum} {expiry} {history} {attempts}")
    else:
        raise SystemExit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv)
