#!/usr/bin/python3
"""Writes "StudyDescriptions.TXT" the way other programs and workstations
may: study_descriptions.py KIND PATH, KIND one of crlf, crcrlf, lf, long,
other (a second workstation's save)."""
import sys

kind, path = sys.argv[1], sys.argv[2]
lines = ["  Full Mouth Series ", "", "Bitewings", "\tPanoramic\t"]
if kind == "crlf":
    data = "".join(line + "\r\n" for line in lines)
elif kind == "crcrlf":
    data = "".join(line + "\r\r\n" for line in lines)
elif kind == "lf":
    data = "".join(line + "\n" for line in lines)
elif kind == "long":
    data = "x" * 3000 + "\r\nLast"
elif kind == "other":
    data = "From Another Workstation\r\n"
else:
    raise SystemExit("unknown kind " + kind)
with open(path, "wb") as out:
    out.write(data.encode("latin-1"))
