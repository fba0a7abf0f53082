#!/usr/bin/python3
"""Decodes each sample with pydicom's character-set handling and compares
the text with the library's. Input lines: character sets separated by "\\",
a tab, the value's bytes in hex, a tab, the library's UTF-8 text in hex.
Prints one line per disagreement, then "checked N"."""
import sys
import warnings

import pydicom.charset

warnings.simplefilter("error")  # a sample pydicom has to guess at is a bad sample
DELIMITERS = {0x5C, 0x5E, 0x3D}  # "\", "^" and "=" of person names

count = 0
with open(sys.argv[1], encoding="ascii") as table:
    for line in table:
        terms, value, ours = line.rstrip("\n").split("\t")
        encodings = pydicom.charset.convert_encodings(terms.split("\\"))
        expected = pydicom.charset.decode_bytes(bytes.fromhex(value), encodings, DELIMITERS)
        got = bytes.fromhex(ours).decode("utf-8")
        if got != expected:
            print(f"{terms} {value}: library {got!r}, pydicom {expected!r}")
        count += 1
print(f"checked {count}")
