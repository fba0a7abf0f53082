#!/usr/bin/python3
"""Outside HL7 peer for the listener tests, built on Debian's python3-hl7.

  hl7_peer.py exchange            JSON list of cases on stdin; one result line per case
  hl7_peer.py concurrent PORT N   N concurrent asyncio MLLP clients, one message each
  hl7_peer.py parse FILE...       parse message files with hl7.parse; one line per file

Result lines are tab-separated key=value pairs: reply=none|framed|unframed,
error=..., raw=<hex>, and per parsed segment SEG.count=<fields> and SEG.N=<text>
(python-hl7 numbering: MSH.1 is the field separator, MSH.9 the message type).
"""
import asyncio
import json
import socket
import sys
import time

import hl7
from hl7.client import MLLPClient
from hl7.mllp import open_hl7_connection

SB, EB, CR = b"\x0b", b"\x1c", b"\x0d"
TIMEOUT = 30.0
HOST = "127.0.0.1"


def describe_message(message, out):
    names = []
    for segment in message:
        name = str(segment[0])
        names.append(name)
        if name + ".count" in out:
            continue  # first segment of each name only
        out[name + ".count"] = str(len(segment))
        for index, field in enumerate(segment):
            out["%s.%d" % (name, index)] = str(field)
    out["segments"] = ",".join(names)


def describe_reply(data, out):
    """The reply as the peer saw it: raw bytes, whether it was framed, parsed segments."""
    if not data:
        out["reply"] = "none"
        return
    out["raw"] = data.hex()
    framed = data.startswith(SB) and data.endswith(EB + CR)
    out["reply"] = "framed" if framed else "unframed"
    if framed:
        describe_message(hl7.parse(data[1:-2].decode("latin-1")), out)


def line(out):
    return "\t".join("%s=%s" % (k, str(v).replace("\t", " ").replace("\r", "<CR>").replace("\n", "<LF>"))
                     for k, v in out.items())


def read_to_end(sock, already=b"", out=None):
    """Reads until the listener closes; notes whether it did (or we gave up)."""
    data = already
    closed = "listener"
    while True:
        try:
            chunk = sock.recv(65536)
        except ConnectionResetError:
            break
        except socket.timeout:
            closed = "timeout"
            break
        if not chunk:
            break
        data += chunk
    if out is not None:
        out["closed_by"] = closed
    return data


class Ipv6Client(MLLPClient):
    """MLLPClient over an IPv6 socket (the library's client speaks IPv4 only)."""

    def __init__(self, host, port, encoding="utf-8"):
        self.socket = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
        self.socket.connect((host, port))
        self.encoding = encoding


def connect(host, port):
    client = Ipv6Client(host, port) if ":" in host else MLLPClient(host, port)
    client.socket.settimeout(TIMEOUT)
    return client


def run_case(case):
    port = case["port"]
    mode = case.get("mode", "message")
    started = time.monotonic()
    result = {}
    try:
        with connect(case.get("host", HOST), port) as client:
            sock = client.socket
            if mode == "message":
                first = client.send_message(case["message"].encode("latin-1"))
                describe_reply(read_to_end(sock, first, result), result)
            elif mode == "raw":
                sock.sendall(bytes.fromhex(case["hex"]))
                describe_reply(read_to_end(sock, out=result), result)
            elif mode == "chunks":
                for chunk in case["chunks"]:
                    sock.sendall(bytes.fromhex(chunk))
                    time.sleep(case.get("pause", 0.2))
                describe_reply(read_to_end(sock, out=result), result)
            elif mode == "connect_close":
                result["reply"] = "none"
            elif mode == "idle":
                describe_reply(read_to_end(sock, out=result), result)
            elif mode == "oversized":
                block = b"A" * 65536
                try:
                    sock.sendall(SB)
                    for _ in range(case["size"] // len(block) + 1):
                        sock.sendall(block)
                except (BrokenPipeError, ConnectionResetError) as error:
                    result["send_error"] = type(error).__name__
                describe_reply(read_to_end(sock, out=result), result)
            else:
                raise ValueError("unknown mode " + mode)
    except Exception as error:  # reported, not raised: the test decides
        result["error"] = "%s: %s" % (type(error).__name__, error)
    result["seconds"] = round(time.monotonic() - started, 3)
    return result


def exchange():
    cases = json.load(sys.stdin)
    for case in cases:
        print(line(run_case(case)), flush=True)


async def one_client(port, control):
    message = (
        "MSH|^~\\&|PEER|PEERFAC|GATE|GATEFAC|20240101120000||ADT^A01^ADT_A01|%s|P|2.5\r"
        "PID|1||%s||Doe^John\r" % (control, control)
    )
    reader, writer = await asyncio.wait_for(open_hl7_connection(HOST, port), TIMEOUT)
    try:
        writer.writemessage(hl7.parse(message))
        await writer.drain()
        reply = await asyncio.wait_for(reader.readmessage(), TIMEOUT)
        return str(reply.segment("MSA")[2])
    finally:
        writer.close()


async def concurrent(port, count):
    controls = ["C%05d" % i for i in range(count)]
    answers = await asyncio.gather(*(one_client(port, c) for c in controls), return_exceptions=True)
    ok, bad = 0, []
    for control, answer in zip(controls, answers):
        if answer == control:
            ok += 1
        else:
            bad.append([control, repr(answer)])
    print(line({"ok": ok, "bad": len(bad), "first_bad": bad[:3]}))


def parse_files(paths):
    for path in paths:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        out = {"file": path}
        describe_message(hl7.parse(text), out)
        print(line(out))


def main():
    command = sys.argv[1]
    if command == "exchange":
        exchange()
    elif command == "concurrent":
        asyncio.run(concurrent(int(sys.argv[2]), int(sys.argv[3])))
    elif command == "parse":
        parse_files(sys.argv[2:])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
