#!/usr/bin/python3
"""Outside HL7 peer for the listener tests, built on Debian's python3-hl7.

  hl7_peer.py exchange            JSON list of cases on stdin, JSON results on stdout
  hl7_peer.py concurrent PORT N   N concurrent asyncio MLLP clients, one message each
  hl7_peer.py parse FILE...       parse message files with hl7.parse, JSON on stdout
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


def fields(segment):
    return [str(field) for field in segment]


def describe_reply(data):
    """The reply as the peer saw it: raw text, whether it was framed, parsed segments."""
    if not data:
        return None
    text = data.decode("latin-1")
    result = {"raw": text, "framed": data.startswith(SB) and data.endswith(EB + CR)}
    if result["framed"]:
        message = hl7.parse(text[1:-2])
        result["segments"] = [fields(segment) for segment in message]
    return result


def read_to_end(sock, already=b""):
    data = already
    while True:
        try:
            chunk = sock.recv(65536)
        except (ConnectionResetError, socket.timeout):
            break
        if not chunk:
            break
        data += chunk
    return data


def connect(port):
    client = MLLPClient(HOST, port)
    client.socket.settimeout(TIMEOUT)
    return client


def run_case(case):
    port = case["port"]
    mode = case.get("mode", "message")
    started = time.monotonic()
    result = {"reply": None, "error": None}
    try:
        with connect(port) as client:
            sock = client.socket
            if mode == "message":
                first = client.send_message(case["message"].encode("latin-1"))
                result["reply"] = describe_reply(read_to_end(sock, first))
            elif mode == "raw":
                sock.sendall(bytes.fromhex(case["hex"]))
                result["reply"] = describe_reply(read_to_end(sock))
            elif mode == "chunks":
                for chunk in case["chunks"]:
                    sock.sendall(bytes.fromhex(chunk))
                    time.sleep(case.get("pause", 0.2))
                result["reply"] = describe_reply(read_to_end(sock))
            elif mode == "connect_close":
                pass
            elif mode == "idle":
                result["reply"] = describe_reply(read_to_end(sock))
            elif mode == "oversized":
                block = b"A" * 65536
                try:
                    sock.sendall(SB)
                    for _ in range(case["size"] // len(block) + 1):
                        sock.sendall(block)
                except (BrokenPipeError, ConnectionResetError) as error:
                    result["send_error"] = type(error).__name__
                result["reply"] = describe_reply(read_to_end(sock))
            else:
                raise ValueError("unknown mode " + mode)
    except Exception as error:  # reported, not raised: the test decides
        result["error"] = "%s: %s" % (type(error).__name__, error)
    result["seconds"] = round(time.monotonic() - started, 3)
    return result


def exchange():
    cases = json.load(sys.stdin)
    json.dump([run_case(case) for case in cases], sys.stdout)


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
    json.dump({"ok": ok, "bad": bad[:10]}, sys.stdout)


def parse_files(paths):
    out = []
    for path in paths:
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        out.append([fields(segment) for segment in hl7.parse(text)])
    json.dump(out, sys.stdout)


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
