#!/usr/bin/env python3
"""An audit trail server for the tests, written from the packet layout.

Listens on 127.0.0.1 at a port of the system's choosing and prints
"PORT <n>". Every framed packet (a 32-bit little-endian length, then the
packet) becomes one line "PACKET <connection> <json>" with the fields
decoded by struct.

  read [close_after]  read every connection; with close_after, the first
                      connection is closed (unread bytes and all) after that
                      many packets, and later ones are read to their end
  never               accept nothing: the backlog is full, so a connect
                      never completes
"""
import json
import socket
import struct
import sys
import time

HEAD = struct.Struct("<IId64s64s64s64s128s128s128s128s16sdI")
assert HEAD.size == 812


def text(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def read_exactly(connection, count):
    data = bytearray()
    while len(data) < count:
        chunk = connection.recv(min(count - len(data), 1 << 20))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def decode(packet):
    fields = HEAD.unpack_from(packet)
    body = packet[HEAD.size:]
    end = body.index(b"\0")
    return {
        "length": len(packet),
        "version": fields[0],
        "zero": fields[1],
        "created": fields[2],
        "computer": text(fields[3]),
        "windows_user": text(fields[4]),
        "program_user": text(fields[5]),
        "ip": text(fields[6]),
        "audit_id": text(fields[7]),
        "patient_name": text(fields[8]),
        "patient_id": text(fields[9]),
        "other_ids": text(fields[10]),
        "sex": text(fields[11]),
        "birth": fields[12],
        "type": fields[13],
        "text": body[:end].decode("latin-1")[:200],
        "text_length": end,
        "tail_zero": body[end:] == b"\0" * 5 and len(packet) == 817 + end,
    }


def serve(listener, close_after):
    number = 0
    while True:
        connection, peer = listener.accept()
        number += 1
        # Where the connection came from: the client's local binding.
        print("FROM", number, peer[0], peer[1], flush=True)
        received = 0
        while True:
            if close_after and number == 1 and received == close_after:
                # Unread bytes make the close a reset, as a server that dies would.
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                connection.close()
                print("CLOSED", number, flush=True)
                break
            head = read_exactly(connection, 4)
            if head is None:
                connection.close()
                print("ENDED", number, flush=True)
                break
            (length,) = struct.unpack("<I", head)
            packet = read_exactly(connection, length)
            if packet is None:
                connection.close()
                print("ENDED", number, flush=True)
                break
            received += 1
            print("PACKET", number, json.dumps(decode(packet)), flush=True)


def main():
    mode = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
    listener.bind(("127.0.0.1", 0))
    if mode == "never":
        listener.listen(0)
        # Fill the accept queue; later handshakes are dropped unanswered.
        fillers = []
        for _ in range(3):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(listener.getsockname())
            except BlockingIOError:
                pass
            fillers.append(filler)
        time.sleep(0.2)
        print("PORT", listener.getsockname()[1], flush=True)
        while True:
            time.sleep(1)
    listener.listen(5)
    print("PORT", listener.getsockname()[1], flush=True)
    serve(listener, int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] else 0)


if __name__ == "__main__":
    main()
