#!/usr/bin/env python3
"""A UID server for the tests, written from the two datagram layouts.

  uid_server.py MODE ROOT
Binds a UDP socket on 127.0.0.1 (port chosen by the system), prints the port,
waits for one request, checks every field of it (identifier, root, station
name, flag byte and word, zero padding) and answers by MODE:
  good       256 bytes: status 1 and the UID ROOT.77.1
  long       256 bytes: status 1 and a UID of 100 characters
  broken     256 bytes: status 1 and the UID 1.2.x05.3
  zero       256 bytes with status 0
  short      255 bytes;  long257  257 bytes;  silent  no answer
  otherport  first a good reply from another port, then the real one
Then prints "request ok" or what was wrong with the request.
"""
import socket
import struct
import sys

REQUEST_ID = b"5C2B8E4A-7D31-4F6B-9A0E-3C8D1F2B6A47"


def reply(status, uid, size=256):
    data = struct.pack("<I", status) + uid.encode() + b"\0"
    return (data + bytes(size))[:size]


def check(request, root):
    if len(request) != 258:
        return f"size {len(request)}"
    if request[:64] != REQUEST_ID + bytes(64 - len(REQUEST_ID)):
        return "identifier"
    if request[64:96] != root.encode() + bytes(32 - len(root)):
        return f"root {request[64:96]!r}"
    if request[96:128] != bytes(32):
        return "station"
    if request[128] != 1 or request[129] != 0 or struct.unpack_from("<H", request, 130)[0] != 1:
        return "flag or word"
    if request[132:] != bytes(126):
        return "padding"
    return "request ok"


def main():
    mode, root = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else ""
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 0))
    print(server.getsockname()[1], flush=True)
    server.settimeout(30)
    request, sender = server.recvfrom(1024)
    result = check(request, root)
    good = reply(1, root + ".77.1" if root else "1.2.77.1")
    if mode == "good":
        server.sendto(good, sender)
    elif mode == "long":
        server.sendto(reply(1, "1.2." + "3" * 96), sender)
    elif mode == "broken":
        server.sendto(reply(1, "1.2.x05.3"), sender)
    elif mode == "zero":
        server.sendto(reply(0, "1.2.3"), sender)
    elif mode == "short":
        server.sendto(reply(1, "1.2.3", 255), sender)
    elif mode == "long257":
        server.sendto(reply(1, "1.2.3", 257), sender)
    elif mode == "otherport":
        other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        other.bind(("127.0.0.1", 0))
        other.sendto(reply(1, "9.9.9"), sender)
        server.sendto(good, sender)
    print(result, flush=True)


if __name__ == "__main__":
    main()
