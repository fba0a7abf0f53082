#!/usr/bin/env python3
"""Writes the enhancement records from their published layouts, independently
of the program: filter sets, "AutoEnhancements.DAT" and "IADLLRules.DAT".

    enhancement_records.py <kind> <output path>
"""
import struct
import sys

SIGNATURE = 0x34568973


def text(value):
    data = value.encode("latin-1")
    return struct.pack("<I", len(data)) + data


def filter_record(type_id, condition, params, version, include="", exclude=""):
    out = struct.pack("<i", type_id) + text(condition)
    if version >= 3:
        out += text(include) + text(exclude)
    return out + params


# The three-filter chain: Laplace edge (mask 5, level 20) with all three
# conditions, gamma 1.5, levels 0/128/225.
def chain_filters(version):
    return [
        filter_record(12, "BW", struct.pack("<ii", 5, 20), version, "BW,PA", "CEPH"),
        filter_record(13, "", struct.pack("<d", 1.5), version),
        filter_record(15, "", struct.pack("<iii", 0, 128, 225), version),
    ]


def filter_set(name, identifier, filters, version=4):
    out = struct.pack("<II", SIGNATURE, version) + text(name)
    if version >= 2:
        out += struct.pack("<Q", identifier)
    out += struct.pack("<I", len(filters))
    return out + b"".join(filters)


def chain_v(version):
    return filter_set("Chain", 0x1122334455667788, chain_filters(version), version)


def rule(key, flags, manufacturers, models, modalities, width, height, species, reserved, adult, deciduous,
         date, teeth_length=24):
    out = struct.pack("<III", 0xDF7D4205, 0xAE379599, 1)
    out += struct.pack("<QQ", key, flags)
    for items in (manufacturers, models, modalities):
        out += struct.pack("<I", len(items)) + b"".join(text(item) for item in items)
    out += struct.pack("<II", width, height)
    teeth = struct.pack("<IIQQ", species, reserved, adult, deciduous)
    out += struct.pack("<I", teeth_length) + (teeth + b"\0" * 24)[:teeth_length]
    return out + struct.pack("<d", date)


RULES_HEADER = struct.pack("<III", 0xDF7D4205, 0xAE379599, 1)
RULE_ONE = rule(0x0123456789ABCDEF, 0x3 | 0x800, ["Acme", "Orvane"], ["Model X"], ["IO"], 1000, 800, 3, 7,
                0x80000001, 0x5, 44320.0)
RULE_TWO = rule(0xFFFFFFFFFFFFFFFF, 0x1, [], [], ["PX", "DX"], 0, 0, 0, 0, 0, 0, 0.0)

KINDS = {
    "chain-v4": lambda: chain_v(4),
    "chain-v3": lambda: chain_v(3),
    "chain-v2": lambda: chain_v(2),
    "chain-v1": lambda: chain_v(1),
    "chain-v0": lambda: chain_v(0),
    "chain-v5": lambda: chain_v(5),
    "unsigned": lambda: struct.pack("<I", 2) + filter_record(1, "PA", b"", 2) + filter_record(16, "", struct.pack("<i", -40), 2),
    "short-header": lambda: struct.pack("<H", 0x8973),
    "count-zero": lambda: filter_set("Nothing", 5, []),
    "unknown-type": lambda: filter_set("Skip", 5, [struct.pack("<i", 26), filter_record(11, "", b"", 4)]),
    "auto-enhancements": lambda: struct.pack("<I", 2) + chain_v(4) + filter_set("Second", 9, [filter_record(1, "", b"", 4)]),
    # Keys as a reader derives them, so the file reads and writes back unchanged.
    "auto-enhancements-derived": lambda: struct.pack("<I", 2)
    + filter_set("Chain", 0x436861696E03, chain_filters(4))
    + filter_set("Second", 0x5365636F6E6401, [filter_record(1, "", b"", 4)]),
    "auto-enhancements-huge-count": lambda: struct.pack("<I", 0xFFFFFFFF) + chain_v(4),
    "rules": lambda: RULES_HEADER + RULE_ONE + RULE_TWO,
    "rules-damaged": lambda: RULES_HEADER + RULE_ONE + RULE_TWO[:-5],
    "rules-long-teeth": lambda: RULES_HEADER + rule(5, 3, [], [], [], 0, 0, 2, 0, 0x10, 0, 0.0, teeth_length=30),
    "rules-header-only": lambda: RULES_HEADER,
    "rules-wrong-header": lambda: struct.pack("<III", 0xDF7D4205, 0xAE379599, 2),
}

if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "wb") as out:
        out.write(KINDS[kind]())
