#!/usr/bin/env python3
"""Outside sender of the broadcast socket tests.

broadcast_sender.py PORT KIND...  sends UDP datagrams to 127.0.0.1:PORT,
after printing its own port:

  short  - 10 bytes 01..0A
  long   - 300 bytes, byte i = i & 0xFF
  empty  - a datagram of no bytes
  flood:N - N datagrams of 256 bytes, each starting with its 4-byte
            little-endian number
  listen - no sending: waits up to 10 s for one datagram on PORT (bound to
           any address) and prints its length and first bytes in hex
"""
import socket
import struct
import sys
import time


def main():
    port = int(sys.argv[1])
    kinds = sys.argv[2:]
    if kinds == ["listen"]:
        r = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        r.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        r.bind(("0.0.0.0", port))
        print("ready", flush=True)
        r.settimeout(10)
        data, _ = r.recvfrom(4096)
        print(len(data), data[:8].hex(), flush=True)
        return 0
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    print(s.getsockname()[1], flush=True)
    target = ("127.0.0.1", port)
    for kind in kinds:
        if kind == "short":
            s.sendto(bytes(range(1, 11)), target)
        elif kind == "long":
            s.sendto(bytes(i & 0xFF for i in range(300)), target)
        elif kind == "empty":
            s.sendto(b"", target)
        elif kind.startswith("flood:"):
            for n in range(int(kind[6:])):
                s.sendto(struct.pack("<I", n) + bytes(252), target)
                if n % 50 == 49:
                    time.sleep(0.002)
        else:
            return 2
        time.sleep(0.01)
    return 0


if __name__ == "__main__":
    sys.exit(main())
