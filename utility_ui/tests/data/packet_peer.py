#!/usr/bin/env python3
"""Outside peer of the packet socket tests.

Packets on the wire: a 4-byte little-endian payload length L, then L bytes.
The peer listens on a loopback port chosen by the system, prints the port,
takes one connection and plays one scenario:

  split   - a header split over two writes, a packet in three writes, two
            packets in one write
  limit   - a packet of exactly 0xA00000 bytes, then a header of 0xA00001
            followed by a packet that must be discarded
  zero    - a header of 0, then a packet that must be discarded
  abrupt  - a header and half a payload, then a reset (no orderly close)
  fixed   - no headers: sends "abcdefghij" in three writes, then reads four
            bare bytes and answers "ok!!" when they are "wxyz"
  gone    - waits for one packet, then sends two packets of 200 bytes and
            closes its side
  reconnect - reads four bytes and resets the connection; on the next one
            expects the packet "second" and answers "ok"
  slow    - reads packets slowly with a small receive buffer; each payload is
            a 4-byte sequence number and a pattern derived from it; at the end
            answers with one packet "ok <count> <bytes>" or "bad <reason>"

Exit status 0 when the scenario ran as planned.
"""
import socket
import struct
import sys
import time

LIMIT = 0xA00000


def packet(payload):
    return struct.pack("<I", len(payload)) + payload


def pattern(seq, size):
    block = bytes((seq * 7 + i) & 0xFF for i in range(256))
    return (block * (size // 256 + 1))[:size]


def wait_for_close(conn):
    # The other side closes when it is done (a reset when it left bytes unread).
    try:
        conn.recv(1)
    except OSError:
        pass


def pause():
    time.sleep(0.05)


def read_exact(conn, count):
    data = bytearray()
    while len(data) < count:
        chunk = conn.recv(min(65536, count - len(data)))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def scenario_split(conn):
    first = b"split-header"
    conn.sendall(packet(first)[:2]); pause()
    conn.sendall(packet(first)[2:4]); pause()
    conn.sendall(packet(first)[4:]); pause()
    three = packet(bytes(range(200)))
    conn.sendall(three[:3]); pause()
    conn.sendall(three[3:100]); pause()
    conn.sendall(three[100:]); pause()
    conn.sendall(packet(b"one") + packet(b"two"))
    wait_for_close(conn)


def scenario_limit(conn):
    conn.sendall(packet(pattern(1, LIMIT)))
    pause()
    conn.sendall(struct.pack("<I", LIMIT + 1) + b"x" * 64)
    conn.sendall(packet(b"after-refusal"))
    wait_for_close(conn)


def scenario_zero(conn):
    conn.sendall(packet(b"before") + struct.pack("<I", 0) + packet(b"after-refusal"))
    wait_for_close(conn)


def scenario_abrupt(conn):
    conn.sendall(struct.pack("<I", 1000) + b"y" * 500)
    pause()
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def scenario_gone(conn):
    header = read_exact(conn, 4)
    read_exact(conn, struct.unpack("<I", header)[0])
    conn.sendall(packet(bytes(200)) + packet(bytes(200)))
    conn.shutdown(socket.SHUT_WR)
    wait_for_close(conn)


def scenario_fixed(conn):
    conn.sendall(b"abc"); pause()
    conn.sendall(b"defgh"); pause()
    conn.sendall(b"ij")
    answer = read_exact(conn, 4)
    conn.sendall(b"ok!!" if answer == b"wxyz" else b"bad!")
    wait_for_close(conn)


def scenario_reconnect(server, conn):
    read_exact(conn, 4)
    time.sleep(0.2)
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()
    second, _ = server.accept()
    second.settimeout(60)
    header = read_exact(second, 4)
    payload = read_exact(second, struct.unpack("<I", header)[0])
    second.sendall(packet(b"ok" if payload == b"second" else b"bad"))
    wait_for_close(second)


def scenario_slow(conn, expected):
    count = 0
    total = 0
    verdict = None
    while count < expected:
        header = read_exact(conn, 4)
        if header is None:
            verdict = "bad closed after %d" % count
            break
        (length,) = struct.unpack("<I", header)
        payload = read_exact(conn, length)
        if payload is None or len(payload) < 4:
            verdict = "bad short packet %d" % count
            break
        (seq,) = struct.unpack("<I", payload[:4])
        if seq != count or payload[4:] != pattern(seq, length)[4:]:
            verdict = "bad packet %d (sequence %d)" % (count, seq)
            break
        count += 1
        total += length
        if count % 4 == 0:
            time.sleep(0.02)
    if verdict is None:
        verdict = "ok %d %d" % (count, total)
    conn.sendall(packet(verdict.encode()))
    wait_for_close(conn)


def main():
    mode = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if mode == "slow":
        server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    server.settimeout(60)
    conn, _ = server.accept()
    conn.settimeout(120)
    if mode == "split":
        scenario_split(conn)
    elif mode == "limit":
        scenario_limit(conn)
    elif mode == "zero":
        scenario_zero(conn)
    elif mode == "abrupt":
        scenario_abrupt(conn)
    elif mode == "fixed":
        scenario_fixed(conn)
    elif mode == "reconnect":
        scenario_reconnect(server, conn)
    elif mode == "gone":
        scenario_gone(conn)
    elif mode == "slow":
        scenario_slow(conn, int(sys.argv[2]))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
