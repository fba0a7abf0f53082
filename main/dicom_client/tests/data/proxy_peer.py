#!/usr/bin/env python3
"""A proxy server for the proxy retrieval tests, written from the wire format:
python3 proxy_peer.py <scenario>. Listens on 127.0.0.1 at a free port and
prints "listening PORT"; takes one connection, reads the image request packet
(a 4-byte little-endian length, then the packet), prints "request HEX" and
"fields LEVEL|STUDY|SERIES|IMAGE|COMPUTER|USER|SERVER" as struct reads it,
then plays the scenario's status packets and closes."""
import socket
import struct
import sys
import time


def status(code, sent=0, received=0, text=b'', message=b'', terminate=True):
    body = struct.pack('<QQQQ', 1, code, sent, received) + text.ljust(64, b'\0')[:64]
    body += message + (b'\0' if terminate else b'')
    return body


def send(conn, packet):
    conn.sendall(struct.pack('<I', len(packet)) + packet)


def read_exact(conn, n):
    data = b''
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise SystemExit('peer closed early')
        data += chunk
    return data


SCENARIOS = {
    'ok': [status(0, 1024, 2048, b'Retrieving', b'Image 1 of 2'), status(1, 4096, 8192), status(2)],
    'error': [status(0, 10, 20, b'Retrieving', b'Image 1 of 2'), status(4, message=b'Archive offline 100%')],
    'unknown': [status(7), status(0, 1, 2, b'Still here', b'going on'), status(2)],
    'full': [status(3)],
    'short': [struct.pack('<QQ', 1, 0) + b'cut'],
    'unterminated': [status(0, 5, 6, b'A' * 64, b'no end', terminate=False), status(2)],
}


def main():
    scenario = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(('127.0.0.1', 0))
    server.listen(1)
    print('listening %d' % server.getsockname()[1], flush=True)
    server.settimeout(30)
    conn, _ = server.accept()
    length = struct.unpack('<I', read_exact(conn, 4))[0]
    packet = read_exact(conn, length)
    print('request ' + packet.hex(), flush=True)
    kind, level = struct.unpack_from('<QQ', packet, 0)
    texts = [packet[16 + 64 * i:16 + 64 * (i + 1)].split(b'\0')[0].decode('latin-1') for i in range(6)]
    print('fields %d|%d|%s' % (kind, level, '|'.join(texts)), flush=True)
    for reply in SCENARIOS[scenario]:
        send(conn, reply)
        time.sleep(0.05)
    time.sleep(0.2)
    conn.close()
    server.close()
    print('done', flush=True)


if __name__ == '__main__':
    main()
