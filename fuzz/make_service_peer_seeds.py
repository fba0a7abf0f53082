#!/usr/bin/env python3
"""Seeds of fuzz_dicom_service_peer: whole conversations of a printer and of
a storage commitment provider, as the bytes the peer sends (first byte: 0
print, 1 commitment; 3 commitment whose provider also reports on an
association of its own to the job's listener, after a four-byte length of
what goes to the job's association). Writes them into
corpus/fuzz_dicom_service_peer/."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "kolib", "dicom_services", "tests", "peers"))
from malformed_peer import element, encode_command, item, sequence, uid  # noqa: E402

IMPLICIT = "1.2.840.10008.1.2"


def pdu(kind, body):
    return struct.pack(">BBI", kind, 0, len(body)) + body


def accept(context_ids):
    body = struct.pack(">HH", 1, 0) + b"KOTEST".ljust(16) + b"PEER".ljust(16) + b"\0" * 32
    body += item(0x10, b"1.2.840.10008.3.1.1.1")
    for context_id in context_ids:
        body += item(0x21, struct.pack(">BBBB", context_id, 0, 0, 0) + item(0x40, uid(IMPLICIT)))
    body += item(0x50, item(0x51, struct.pack(">I", 16384)) + item(0x52, uid("1.2.826.0.1.3680043.10.1234.9")))
    return pdu(0x02, body)


def message(context_id, command, data=None):
    command = dict(command)
    command[0x00000800] = 0x0000 if data else 0x0101
    encoded = encode_command(command)
    out = pdu(0x04, struct.pack(">IBB", len(encoded) + 2, context_id, 0x03) + encoded)
    if data:
        out += pdu(0x04, struct.pack(">IBB", len(data) + 2, context_id, 0x02) + data)
    return out


def response(field, to, status=0, sop_class=None, instance=None):
    command = {0x00000100: field, 0x00000120: to, 0x00000900: status}
    if sop_class:
        command[0x00000002] = sop_class
    if instance:
        command[0x00001000] = instance
    return command


RELEASE_RP = pdu(0x06, b"\0" * 4)
SESSION = "1.2.840.10008.5.1.1.1"


def print_conversation(event=False, failing_box=False):
    out = accept([1, 3, 5, 7, 9])
    out += message(1, response(0x8110, 0, sop_class="1.2.840.10008.5.1.1.16", instance="1.2.840.10008.5.1.1.17"))
    out += message(1, response(0x8140, 1, sop_class=SESSION, instance="1.2.3.1"))
    if event:
        out += message(1, {0x00000002: "1.2.840.10008.5.1.1.16", 0x00000100: 0x0100, 0x00000110: 7,
                           0x00001000: "1.2.840.10008.5.1.1.17", 0x00001002: 1})
    boxes = sequence(0x20100510, [{0x00081150: "1.2.840.10008.5.1.1.4", 0x00081155: "1.2.3.2.1"},
                                  {0x00081150: "1.2.840.10008.5.1.1.4", 0x00081155: "1.2.3.2.2"},
                                  {0x00081150: "1.2.840.10008.5.1.1.4", 0x00081155: "1.2.3.2.3"}])
    boxes += sequence(0x20100520, [{0x00081150: "1.2.840.10008.5.1.1.15", 0x00081155: "1.2.3.3.1"}])
    out += message(1, response(0x8140, 2, status=0x0106 if failing_box else 0, sop_class="1.2.840.10008.5.1.1.2",
                               instance="1.2.3.2"), boxes)
    out += message(1, response(0x8120, 3, sop_class="1.2.840.10008.5.1.1.4", instance="1.2.3.2.1"))
    out += message(1, response(0x8120, 4, sop_class="1.2.840.10008.5.1.1.4", instance="1.2.3.2.2"))
    out += message(5, response(0x8120, 5, sop_class="1.2.840.10008.5.1.1.15", instance="1.2.3.3.1"))
    job = sequence(0x21000500, [{0x00081150: "1.2.840.10008.5.1.1.14", 0x00081155: "1.2.3.4"}])
    out += message(1, response(0x8130, 6, sop_class=SESSION, instance="1.2.3.1"), job)
    out += message(7, response(0x8110, 7, sop_class="1.2.840.10008.5.1.1.14", instance="1.2.3.4"))
    out += message(1, response(0x8150, 8, sop_class=SESSION, instance="1.2.3.1"))
    return b"\x00" + out + RELEASE_RP


def commitment_conversation(failed=False, wrong=False):
    out = accept([1])
    out += message(1, response(0x8030 if wrong else 0x8130, 0, sop_class="1.2.840.10008.1.20.1",
                               instance="1.2.840.10008.1.20.1.1"))
    info = element(0x00081195, "1.2.826.0.1.3680043.10.1234.3")
    committed = [{0x00081150: "1.2.840.10008.5.1.4.1.1.7", 0x00081155: "1.2.826.0.1.3680043.10.1234.3.1"}]
    if failed:
        info += sequence(0x00081198, [{**committed[0], 0x00081197: 0x0110}])
    else:
        info += sequence(0x00081199, committed)
    out += message(1, {0x00000002: "1.2.840.10008.1.20.1", 0x00000100: 0x0100, 0x00000110: 1,
                       0x00001000: "1.2.840.10008.1.20.1.1", 0x00001002: 2 if failed else 1}, info)
    return b"\x01" + out + RELEASE_RP


COMMITMENT = "1.2.840.10008.1.20.1"
TRANSACTION = "1.2.826.0.1.3680043.10.1234.3"


def associate_request(called, calling, contexts, roles=False):
    """An A-ASSOCIATE-RQ proposing each abstract syntax in implicit VR little
    endian, with the push model's reporting role when asked."""
    body = struct.pack(">HH", 1, 0) + called.encode().ljust(16) + calling.encode().ljust(16) + b"\0" * 32
    body += item(0x10, b"1.2.840.10008.3.1.1.1")
    for index, abstract in enumerate(contexts):
        body += item(0x20, struct.pack(">BBBB", 2 * index + 1, 0, 0, 0) + item(0x30, uid(abstract)) +
                     item(0x40, uid(IMPLICIT)))
    user = item(0x51, struct.pack(">I", 16384)) + item(0x52, uid("1.2.826.0.1.3680043.10.1234.9"))
    if roles:
        name = uid(COMMITMENT)
        user += item(0x54, struct.pack(">H", len(name)) + name + bytes([0, 1]))
    return pdu(0x01, body + item(0x50, user))


def report_back(transaction=TRANSACTION, calling="PEER", contexts=(COMMITMENT,), roles=False, failed=False,
                command=0x0100):
    """The job's association answers the N-ACTION and no more; the report
    comes on an association to the listener, which the peer then releases."""
    own = accept([1])
    own += message(1, response(0x8130, 0, sop_class=COMMITMENT, instance="1.2.840.10008.1.20.1.1"))
    info = element(0x00081195, transaction)
    committed = [{0x00081150: "1.2.840.10008.5.1.4.1.1.7", 0x00081155: "1.2.826.0.1.3680043.10.1234.3.1"}]
    if failed:
        info += sequence(0x00081198, [{**committed[0], 0x00081197: 0x0110}])
    else:
        info += sequence(0x00081199, committed)
    back = associate_request("KOFUZZ", calling, contexts, roles)
    context_id = 2 * list(contexts).index(COMMITMENT) + 1 if COMMITMENT in contexts else 1
    back += message(context_id, {0x00000002: COMMITMENT, 0x00000100: command, 0x00000110: 1,
                                 0x00001000: "1.2.840.10008.1.20.1.1", 0x00001002: 2 if failed else 1}, info)
    back += pdu(0x05, b"\0" * 4)
    return b"\x03" + struct.pack(">I", len(own)) + own + back


SEEDS = {
    "print-session": print_conversation(),
    "print-with-event-report": print_conversation(event=True),
    "print-refused-film-box": print_conversation(failing_box=True),
    "commitment-committed": commitment_conversation(),
    "commitment-failed-instance": commitment_conversation(failed=True),
    "commitment-wrong-response": commitment_conversation(wrong=True),
    "commitment-report-back": report_back(),
    "commitment-report-back-roles-failed-instance": report_back(roles=True, failed=True),
    "commitment-report-back-other-transaction": report_back(transaction="1.2.826.0.1.3680043.10.1234.4"),
    "commitment-report-back-other-caller": report_back(calling="INTRUDER"),
    "commitment-report-back-echo-context": report_back(contexts=("1.2.840.10008.1.1", COMMITMENT)),
    "commitment-report-back-action-instead": report_back(command=0x0130),
}

if __name__ == "__main__":
    folder = os.path.join(HERE, "corpus", "fuzz_dicom_service_peer")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
