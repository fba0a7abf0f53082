#!/usr/bin/env python3
"""An outside caller of the program's result channel, as a bridge would be.

Creates the named event (a POSIX named semaphore), tells the test it is
ready, waits to be woken, then reads the result file and writes what it
found as JSON. Usage: result_client.py EVENT RESULT_FILE MODE READY_FILE OUT_FILE
MODE: lines (PFL and T), teeth (E), text, none (expects no signal).
"""
import ctypes
import json
import os
import re
import struct
import sys
import time

O_CREAT = 0o100


def event_object_name(event):
    # The program's name for an event: lower-case letters, digits and ._-
    # kept, every other byte as %XX.
    escaped = ""
    for byte in event.encode("utf-8"):
        ch = chr(byte)
        if "A" <= ch <= "Z":
            escaped += ch.lower()
        elif ch.isascii() and (ch.isalnum() or ch in "._-"):
            escaped += ch
        else:
            escaped += "%%%02X" % byte
    return "/qm-%d-event-%s" % (os.getuid(), escaped)


class Timespec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


def main():
    event, result_file, mode, ready_file, out_file = sys.argv[1:6]
    libc = ctypes.CDLL(None, use_errno=True)
    libc.sem_open.restype = ctypes.c_void_p
    libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
    libc.sem_timedwait.argtypes = [ctypes.c_void_p, ctypes.POINTER(Timespec)]
    libc.sem_trywait.argtypes = [ctypes.c_void_p]
    libc.sem_close.argtypes = [ctypes.c_void_p]
    name = event_object_name(event).encode()
    sem = libc.sem_open(name, O_CREAT, 0o600, 0)
    if not sem or sem == ctypes.c_void_p(-1).value:
        sys.exit(3)
    with open(ready_file, "w") as ready:
        ready.write("ready")

    wait = 2.0 if mode == "none" else 30.0
    deadline = time.time() + wait
    spec = Timespec(int(deadline), int((deadline % 1) * 1e9))
    woke = libc.sem_timedwait(sem, ctypes.byref(spec)) == 0
    time.sleep(0.2)
    woke_twice = libc.sem_trywait(sem) == 0
    libc.sem_close(sem)
    libc.sem_unlink(name)

    found = {"woke": woke, "woke_twice": woke_twice}
    if woke and mode != "none":
        data = open(result_file, "rb").read()
        if mode == "text":
            found["text"] = data.decode("utf-8")
        elif mode == "teeth":
            fields = struct.unpack("<I1024s32I20II", data)
            found["size"] = len(data)
            found["record_size"] = fields[0]
            found["folder"] = fields[1].split(b"\0", 1)[0].decode()
            found["permanent"] = list(fields[2:34])
            found["deciduous"] = list(fields[34:54])
            found["no_teeth"] = fields[54]
        else:
            line = re.compile(r"^(.*);TEETH\(([0-9A-F]{8})\);DTEETH\(([0-9A-F]{8})\);TAKEN\(([0-9/]{10}|UNKNOWN)\);MODALITY\((.*)\)$")
            text = data.decode("utf-8")
            found["ends_with_line_feed"] = text.endswith("\n") or text == ""
            found["lines"] = []
            for entry in text.splitlines():
                match = line.match(entry)
                found["lines"].append(list(match.groups()) if match else ["UNPARSED", entry])
    with open(out_file, "w") as out:
        json.dump(found, out)


if __name__ == "__main__":
    main()
