#!/usr/bin/env python3
"""Reads "AutoEnhancements.DAT" from its published layout, independently of
the program, and prints its chains as JSON: name, identifier and each
filter's type id, condition texts and parameters.

    enhancement_records_read.py <AutoEnhancements.DAT>
"""
import json
import struct
import sys

SIGNATURE = 0x34568973
# The parameters stored after each kind's conditions.
PARAMETERS = {5: "<i", 7: "<ii", 12: "<ii", 13: "<d", 14: "<ii", 15: "<iii", 16: "<i", 17: "<i", 18: "<i",
              19: "<i", 20: "<ii", 21: "<d", 22: "<ii", 23: "<i", 24: "<ii", 25: "<i"}


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += struct.calcsize(fmt)
        return values

    def text(self):
        (length,) = self.take("<I")
        value = self.data[self.at:self.at + length].decode("latin-1")
        self.at += length
        return value


def read_chain(r):
    signature, version = r.take("<II")
    assert signature == SIGNATURE, hex(signature)
    name = r.text()
    identifier = r.take("<Q")[0] if version >= 2 else 0
    (count,) = r.take("<I")
    filters = []
    for _ in range(count):
        (type_id,) = r.take("<i")
        conditions = [r.text()] + ([r.text(), r.text()] if version >= 3 else [])
        params = list(r.take(PARAMETERS[type_id])) if type_id in PARAMETERS else []
        filters.append({"type": type_id, "conditions": conditions, "parameters": params})
    return {"name": name, "identifier": identifier, "filters": filters}


def main():
    with open(sys.argv[1], "rb") as f:
        r = Reader(f.read())
    (count,) = r.take("<I")
    chains = [read_chain(r) for _ in range(count)]
    assert r.at == len(r.data), "trailing bytes"
    print(json.dumps(chains))


if __name__ == "__main__":
    main()
