#!/usr/bin/env python3
"""A DICOM peer that accepts every association and answers the first request
wrongly: with another command's response ("wrong-command"), with a response
that has no status ("no-status"), or with one pending response and then
nothing more ("endless-pending"); or fails the first request with a status
and answers the others with success ("refuse-first"); or answers a C-GET
with a C-STORE sub-operation that has no data set ("empty-store"). It prints the port it
listens on."""
import socket
import struct
import sys

MODE = sys.argv[1]
SECONDARY_CAPTURE = b"1.2.840.10008.5.1.4.1.1.7"
CONTEXTS = {}  # abstract syntax -> accepted context ID


def element(tag, value):
    if len(value) % 2:
        value += b"\0"
    return struct.pack("<HHI", tag >> 16, tag & 0xFFFF, len(value)) + value


def us(tag, number):
    return element(tag, struct.pack("<H", number))


def command(items):
    body = b"".join(items)
    return element(0x00000000, struct.pack("<I", len(body))) + body


def read_exactly(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_pdu(conn):
    header = read_exactly(conn, 6)
    return header[0], read_exactly(conn, struct.unpack(">I", header[2:6])[0])


def accept(conn, request):
    called, calling = request[4:20], request[20:36]
    items, contexts, at = request[68:], [], 0
    while at + 4 <= len(items):
        kind, length = items[at], struct.unpack(">H", items[at + 2:at + 4])[0]
        value = items[at + 4:at + 4 + length]
        if kind == 0x20:
            context_id, sub, first = value[0], value[4:], None
            while sub:
                sub_kind, sub_length = sub[0], struct.unpack(">H", sub[2:4])[0]
                if sub_kind == 0x40 and first is None:
                    first = sub[4:4 + sub_length]
                if sub_kind == 0x30:
                    CONTEXTS[sub[4:4 + sub_length].rstrip(b"\0")] = context_id
                sub = sub[4 + sub_length:]
            contexts.append((context_id, first or b"1.2.840.10008.1.2"))
        at += 4 + length
    body = struct.pack(">HH", 1, 0) + called + calling + bytes(32)
    name = b"1.2.840.10008.3.1.1.1"
    body += struct.pack(">BBH", 0x10, 0, len(name)) + name
    for context_id, syntax in contexts:
        sub = struct.pack(">BBH", 0x40, 0, len(syntax)) + syntax
        body += struct.pack(">BBHBBBB", 0x21, 0, 4 + len(sub), context_id, 0, 0, 0) + sub
    uid = b"1.2.826.0.1.3680043.10.1234.5"
    user = struct.pack(">BBHI", 0x51, 0, 4, 16384) + struct.pack(">BBH", 0x52, 0, len(uid)) + uid
    body += struct.pack(">BBH", 0x50, 0, len(user)) + user
    conn.sendall(struct.pack(">BBI", 2, 0, len(body)) + body)


def send_command(conn, context_id, data):
    pdv = struct.pack(">IBB", len(data) + 2, context_id, 0x03) + data
    conn.sendall(struct.pack(">BBI", 4, 0, len(pdv)) + pdv)


def read_request(conn):
    """The next request's command set, or None when the peer released."""
    cmd, data_done = b"", False
    while True:
        kind, body = read_pdu(conn)
        if kind == 5:
            conn.sendall(struct.pack(">BBI", 6, 0, 4) + bytes(4))
            return None, 0
        if kind != 4:
            return None, 0
        at = 0
        while at < len(body):
            length, context_id, flags = struct.unpack(">IBB", body[at:at + 6])
            fragment = body[at + 6:at + 4 + length]
            at += 4 + length
            if flags & 1:
                cmd += fragment
                if flags & 2:
                    data_done = b"\x00\x00\x00\x08\x02\x00\x00\x00\x01\x01" in cmd
            elif flags & 2:
                data_done = True
        if cmd and data_done:
            return cmd, context_id


def value_of(cmd, tag_bytes):
    return struct.unpack("<H", cmd[cmd.index(tag_bytes + b"\x02\x00\x00\x00") + 8:][:2])[0]


def serve(conn):
    kind, request = read_pdu(conn)
    if kind != 1:
        return
    accept(conn, request)
    answered = 0
    while True:
        cmd, context_id = read_request(conn)
        if cmd is None:
            return
        field = value_of(cmd, b"\x00\x00\x00\x01")
        message_id = value_of(cmd, b"\x00\x00\x10\x01")
        answer = field | 0x8000
        head = [us(0x00000120, message_id), us(0x00000800, 0x0101)]
        if MODE == "wrong-command":
            send_command(conn, context_id, command([us(0x00000100, 0x8030)] + head + [us(0x00000900, 0)]))
        elif MODE == "no-status":
            send_command(conn, context_id, command([us(0x00000100, answer)] + head))
        elif MODE == "empty-store":
            # A C-STORE sub-operation without its data set, then the final
            # C-GET response; prints how the store was answered.
            uid = b"1.2.826.0.1.3680043.10.1234.99.1"
            send_command(conn, CONTEXTS[SECONDARY_CAPTURE],
                         command([element(0x00000002, SECONDARY_CAPTURE), us(0x00000100, 0x0001),
                                  us(0x00000110, 77), us(0x00000700, 0), us(0x00000800, 0x0101),
                                  element(0x00001000, uid)]))
            store_answer, _ = read_request(conn)
            print("STORE-RSP %04x" % value_of(store_answer, b"\x00\x00\x00\x09"), flush=True)
            send_command(conn, context_id, command([us(0x00000100, answer)] + head + [us(0x00000900, 0)]))
            continue
        elif MODE == "refuse-first":
            # The first request fails with "unable to process", the others succeed.
            status = 0xC001 if answered == 0 else 0x0000
            send_command(conn, context_id, command([us(0x00000100, answer)] + head + [us(0x00000900, status)]))
            answered += 1
            continue
        else:
            send_command(conn, context_id, command([us(0x00000100, answer)] + head + [us(0x00000900, 0xFF00)]))
        # Nothing more is answered; whatever comes next (an abort, a closed
        # connection) ends it.
        while read_pdu(conn)[0] not in (5, 7):
            pass
        return


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        try:
            serve(conn)
        except (EOFError, ConnectionError, ValueError, struct.error):
            pass
        finally:
            conn.close()


main()
