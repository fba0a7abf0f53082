#!/usr/bin/env python3
"""A DICOM peer that answers requests wrongly, for the services' tests.

It accepts one association on 127.0.0.1 (every proposed context, with
implicit or explicit VR little endian when offered, else the first syntax),
answers the first AFTER requests properly and every later one in the way
MODE says:

  wrong-command  a C-ECHO response in place of the awaited response
  no-status      the awaited response without a Status element
  pending        one pending response (0xFF00), then silence
  events         a proper response, each preceded by an N-EVENT-REPORT
                 request (a printer status change) whose answer it logs
  boxes          proper responses; a film box is created with three image
                 boxes and one annotation box, and each N-SET is logged
                 with the instance it sets and the tags of its data set
  status-XXXX    a response with that hexadecimal status (0110: processing failure)
  mute           never answers the association request (the peer of time-outs)
  slow           a proper response after five seconds (a C-MOVE's final
                 response with no sub-operations, while the caller listens)
  get-one-then-fail
                 a C-GET sends one CR image (study 1.2.826.0.1.3680043.10.1234.66,
                 image .1.1) by C-STORE on the caller's association, then
                 ends with the failure status 0xA702

Usage: malformed_peer.py MODE [AFTER]. It prints "listening PORT" once it
listens and one line per request it sees.
"""

import socket
import struct
import sys
import time

IMPLICIT = "1.2.840.10008.1.2"
EXPLICIT = "1.2.840.10008.1.2.1"


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_pdu(conn):
    header = read_exact(conn, 6)
    kind, length = header[0], struct.unpack(">I", header[2:6])[0]
    return kind, read_exact(conn, length)


def items(body):
    """(type, value) of each item of an A-ASSOCIATE or user information body."""
    offset = 0
    while offset + 4 <= len(body):
        kind = body[offset]
        length = struct.unpack(">H", body[offset + 2:offset + 4])[0]
        yield kind, body[offset + 4:offset + 4 + length]
        offset += 4 + length


def item(kind, value):
    return struct.pack(">BBH", kind, 0, len(value)) + value


def uid(text):
    data = text.encode()
    return data + b"\0" if len(data) % 2 else data


def accept(conn):
    kind, body = read_pdu(conn)
    if kind != 0x01:
        raise ValueError("not an A-ASSOCIATE-RQ")
    called, calling = body[4:20], body[20:36]
    contexts = []
    abstract = {}
    for kind, value in items(body[68:]):
        if kind != 0x20:
            continue
        context_id = value[0]
        abstract.update({v.rstrip(b"\0").decode(): context_id for k, v in items(value[4:]) if k == 0x30})
        syntaxes = [v.rstrip(b"\0").decode() for k, v in items(value[4:]) if k == 0x40]
        chosen = next((s for s in (IMPLICIT, EXPLICIT) if s in syntaxes), syntaxes[0] if syntaxes else IMPLICIT)
        contexts.append((context_id, chosen))
    answer = struct.pack(">HH", 1, 0) + called + calling + b"\0" * 32
    answer += item(0x10, b"1.2.840.10008.3.1.1.1")
    for context_id, chosen in contexts:
        answer += item(0x21, struct.pack(">BBBB", context_id, 0, 0, 0) + item(0x40, uid(chosen)))
    answer += item(0x50, item(0x51, struct.pack(">I", 16384)) + item(0x52, uid("1.2.826.0.1.3680043.10.1234.9")))
    conn.sendall(struct.pack(">BBI", 0x02, 0, len(answer)) + answer)
    return abstract


def parse_command(data):
    """The elements of an implicit VR little endian command set by tag."""
    elements = {}
    offset = 0
    while offset + 8 <= len(data):
        group, element, length = struct.unpack("<HHI", data[offset:offset + 8])
        elements[(group << 16) | element] = data[offset + 8:offset + 8 + length]
        offset += 8 + length
    return elements


def encode_command(elements):
    body = b""
    for tag in sorted(elements):
        value = elements[tag]
        if isinstance(value, int):
            value = struct.pack("<H", value)
        elif isinstance(value, str):
            value = uid(value)
        body += struct.pack("<HHI", tag >> 16, tag & 0xFFFF, len(value)) + value
    return struct.pack("<HHII", 0, 0, 4, len(body)) + body


def element(tag, value):
    """One implicit VR little endian element of a data set."""
    if isinstance(value, int):
        value = struct.pack("<H", value)
    elif isinstance(value, str):
        value = uid(value)
    return struct.pack("<HHI", tag >> 16, tag & 0xFFFF, len(value)) + value


def sequence(tag, items):
    """A sequence of undefined length whose items are {tag: value}."""
    out = struct.pack("<HHI", tag >> 16, tag & 0xFFFF, 0xFFFFFFFF)
    for elements in items:
        out += struct.pack("<HHI", 0xFFFE, 0xE000, 0xFFFFFFFF)
        out += b"".join(element(t, v) for t, v in sorted(elements.items()))
        out += struct.pack("<HHI", 0xFFFE, 0xE00D, 0)
    return out + struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)


def top_level_tags(data):
    """The tags of an implicit VR little endian data set's own elements;
    nested items are skipped."""
    tags = []
    offset = 0
    depth = 0
    while offset + 8 <= len(data):
        group, elem, length = struct.unpack("<HHI", data[offset:offset + 8])
        tag = (group << 16) | elem
        offset += 8
        if tag == 0xFFFEE0DD:
            depth -= 1
            continue
        if tag in (0xFFFEE000, 0xFFFEE00D):
            if tag == 0xFFFEE000 and length != 0xFFFFFFFF:
                offset += length
            continue
        if depth == 0:
            tags.append(tag)
        if length == 0xFFFFFFFF:
            depth += 1
        else:
            offset += length
    return tags


def send_message(conn, context_id, elements, data):
    elements = dict(elements)
    elements[0x00000800] = 0x0000
    command = encode_command(elements)
    pdv = struct.pack(">IBB", len(command) + 2, context_id, 0x03) + command
    conn.sendall(struct.pack(">BBI", 0x04, 0, len(pdv)) + pdv)
    pdv = struct.pack(">IBB", len(data) + 2, context_id, 0x02) + data
    conn.sendall(struct.pack(">BBI", 0x04, 0, len(pdv)) + pdv)


def send_command(conn, context_id, elements):
    command = encode_command(elements)
    pdv = struct.pack(">IBB", len(command) + 2, context_id, 0x03) + command
    conn.sendall(struct.pack(">BBI", 0x04, 0, len(pdv)) + pdv)


def messages(conn):
    """Yields (context id, command elements) per request; data sets are read
    and dropped. Ends when the peer releases or goes."""
    command = b""
    data = b""
    waiting_data = False
    while True:
        kind, body = read_pdu(conn)
        if kind == 0x05:
            conn.sendall(struct.pack(">BBI", 0x06, 0, 4) + b"\0" * 4)
            print("release", flush=True)
            return
        if kind != 0x04:
            return
        offset = 0
        while offset + 6 <= len(body):
            length = struct.unpack(">I", body[offset:offset + 4])[0]
            context_id, control = body[offset + 4], body[offset + 5]
            fragment = body[offset + 6:offset + 4 + length]
            offset += 4 + length
            if control & 0x01:
                command += fragment
                if control & 0x02:
                    elements = parse_command(command)
                    command = b""
                    data_type = struct.unpack("<H", elements.get(0x00000800, b"\x01\x01"))[0]
                    if data_type == 0x0101:
                        elements["data"] = b""
                        yield context_id, elements
                    else:
                        waiting_data = (context_id, elements)
            else:
                data += fragment
                if control & 0x02 and waiting_data:
                    pending, waiting_data = waiting_data, False
                    pending[1]["data"] = data
                    data = b""
                    yield pending


def response_to(elements, status=0x0000, with_status=True, command=None):
    field = struct.unpack("<H", elements[0x00000100])[0]
    answer = {0x00000100: command if command is not None else field | 0x8000, 0x00000800: 0x0101}
    if 0x00000110 in elements:
        answer[0x00000120] = struct.unpack("<H", elements[0x00000110])[0]
    for source, target in ((0x00000002, 0x00000002), (0x00000003, 0x00000002), (0x00001000, 0x00001000),
                           (0x00001001, 0x00001000)):
        if source in elements:
            answer[target] = elements[source].rstrip(b"\0").decode()
    if field == 0x0140:  # N-CREATE: the instance the peer made
        answer[0x00001000] = "1.2.826.0.1.3680043.10.1234.9.1"
    if with_status:
        answer[0x00000900] = status
    return answer


def main():
    mode = sys.argv[1]
    after = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(30)
    print("listening %d" % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    conn.settimeout(60)
    if mode == "mute":
        try:
            while conn.recv(4096):
                pass
        except (OSError, socket.timeout):
            pass
        print("ended", flush=True)
        conn.close()
        return
    try:
        abstract = accept(conn)
        awaiting_store = None
        answered = 0
        event_id = 100
        for context_id, elements in messages(conn):
            field = struct.unpack("<H", elements[0x00000100])[0]
            if field & 0x8000:
                status = struct.unpack("<H", elements.get(0x00000900, b"\xff\xff"))[0]
                to = struct.unpack("<H", elements.get(0x00000120, b"\xff\xff"))[0]
                print("answer 0x%04x to %d status 0x%04x" % (field, to, status), flush=True)
                if awaiting_store and field == 0x8001:
                    send_command(conn, awaiting_store[0], response_to(awaiting_store[1], status=0xA702))
                    awaiting_store = None
                continue
            print("request 0x%04x" % field, flush=True)
            if mode == "events":
                event_id += 1
                send_command(conn, context_id, {0x00000002: "1.2.840.10008.5.1.1.16", 0x00000100: 0x0100,
                                                0x00000110: event_id, 0x00000800: 0x0101,
                                                0x00001000: "1.2.840.10008.5.1.1.17", 0x00001002: 1})
                print("event %d" % event_id, flush=True)
            if mode == "boxes":
                requested = elements.get(0x00001001, b"").rstrip(b"\0").decode()
                sop_class = elements.get(0x00000002, b"").rstrip(b"\0").decode()
                if field == 0x0120:
                    print("set %s %s" % (requested, " ".join("%08x" % t for t in top_level_tags(elements["data"]))),
                          flush=True)
                if field == 0x0140 and sop_class == "1.2.840.10008.5.1.1.2":
                    boxes = sequence(0x20100510, [{0x00081150: "1.2.840.10008.5.1.1.4", 0x00081155: "1.2.3.2.%d" % i}
                                                  for i in (1, 2, 3)])
                    boxes += sequence(0x20100520, [{0x00081150: "1.2.840.10008.5.1.1.15", 0x00081155: "1.2.3.3.1"}])
                    answer = response_to(elements)
                    answer[0x00001000] = "1.2.3.2"
                    send_message(conn, context_id, answer, boxes)
                else:
                    send_command(conn, context_id, response_to(elements))
            elif answered < after or mode == "events":
                send_command(conn, context_id, response_to(elements))
            elif mode == "wrong-command":
                send_command(conn, context_id, response_to(elements, command=0x8030))
            elif mode == "no-status":
                send_command(conn, context_id, response_to(elements, with_status=False))
            elif mode == "slow":
                time.sleep(5)
                send_command(conn, context_id, response_to(elements))
            elif mode.startswith("status-"):
                send_command(conn, context_id, response_to(elements, status=int(mode[7:], 16)))
            elif mode == "get-one-then-fail" and field == 0x0010:
                cr = "1.2.840.10008.5.1.4.1.1.1"
                study = "1.2.826.0.1.3680043.10.1234.66"
                image = b"".join(element(t, v) for t, v in sorted({
                    0x00080016: cr, 0x00080018: study + ".1.1", 0x00080060: "CR",
                    0x0020000D: study, 0x0020000E: study + ".1", 0x00280002: 1,
                    0x00280004: "MONOCHROME2", 0x00280010: 2, 0x00280011: 2, 0x00280100: 16,
                    0x00280101: 12, 0x00280102: 11, 0x00280103: 0,
                    0x7FE00010: struct.pack("<4H", 1, 2, 3, 4)}.items()))
                send_message(conn, abstract[cr], {0x00000002: cr, 0x00000100: 0x0001, 0x00000110: 7,
                                                  0x00000700: 0, 0x00001000: study + ".1.1"}, image)
                awaiting_store = (context_id, elements)
            elif mode == "pending":
                send_command(conn, context_id, response_to(elements, status=0xFF00))
                mode = "silent"
            answered += 1
    except (EOFError, OSError, socket.timeout):
        pass
    print("ended", flush=True)
    conn.close()


if __name__ == "__main__":
    main()
