#!/usr/bin/env python3
"""Seeds of fuzz_dicom_query_retrieve_peer: whole conversations of a query
provider (study root and modality worklist) and of a C-GET provider sending
its instances, as the bytes the peer sends (first byte: 0 study root query,
1 worklist query, 2 study root C-GET). Writes them into
corpus/fuzz_dicom_query_retrieve_peer/."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_service_peer_seeds import RELEASE_RP, accept, message, response  # noqa: E402

# The context the C-GET's secondary capture storage is proposed on (the
# model takes context 1).
SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"
SC_CONTEXT = 45
STUDY = "1.2.826.0.1.3680043.10.1234.7"


def text(tag, value, pad=b" "):
    data = value.encode()
    if len(data) % 2:
        data += pad
    return struct.pack("<HHI", tag >> 16, tag & 0xFFFF, len(data)) + data


def study_match(number):
    return (text(0x00080052, "STUDY") + text(0x00100010, "DOE^JOHN%d" % number)
            + text(0x0020000D, "%s.%d" % (STUDY, number), b"\0"))


def worklist_item(number):
    step = (text(0x00080060, "CT") + text(0x00400002, "20260101"))
    nested = struct.pack("<HHI", 0xFFFE, 0xE000, len(step)) + step
    return (text(0x00100010, "ROE^JANE%d" % number)
            + struct.pack("<HHI", 0x0040, 0x0100, len(nested)) + nested)


def counts(remaining, completed, failed, warning):
    return {0x00001020: remaining, 0x00001021: completed, 0x00001022: failed, 0x00001023: warning}


def query_conversation(kind, matches, final=0x0000):
    out = accept([1])
    for number in range(matches):
        data = worklist_item(number) if kind == 1 else study_match(number)
        out += message(1, response(0x8020, 1, status=0xFF00), data)
    out += message(1, response(0x8020, 1, status=final))
    return bytes([kind]) + out + RELEASE_RP


def instance(number):
    uid = "%s.1.%d" % (STUDY, number)
    data = (text(0x00080016, SECONDARY_CAPTURE, b"\0") + text(0x00080018, uid, b"\0")
            + text(0x00100010, "DOE^JOHN") + text(0x0020000D, STUDY, b"\0"))
    store = {0x00000002: SECONDARY_CAPTURE, 0x00000100: 0x0001, 0x00000110: 100 + number,
             0x00000700: 0, 0x00001000: uid}
    return message(SC_CONTEXT, store, data)


def get_conversation(instances, final=0x0000, failed=0):
    out = accept([1, SC_CONTEXT])
    for number in range(instances):
        out += instance(number)
        if number + 1 < instances:
            pending = response(0x8010, 1, status=0xFF00)
            pending.update(counts(instances - number - 1, number + 1, 0, 0))
            out += message(1, pending)
    done = response(0x8010, 1, status=final)
    done.update(counts(0, instances - failed, failed, 0))
    out += message(1, done)
    return b"\x02" + out + RELEASE_RP


SEEDS = {
    "query-study-matches": query_conversation(0, 3),
    "query-study-refused": query_conversation(0, 0, final=0xA700),
    "query-study-cancelled": query_conversation(0, 1, final=0xFE00),
    "query-worklist-matches": query_conversation(1, 2),
    "get-two-instances": get_conversation(2),
    "get-one-failed": get_conversation(2, final=0xB000, failed=1),
    "get-refused": get_conversation(0, final=0xA701),
}

if __name__ == "__main__":
    folder = os.path.join(HERE, "corpus", "fuzz_dicom_query_retrieve_peer")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
