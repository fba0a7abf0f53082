#!/usr/bin/python3
"""The capture request and patient records a test capture plug-in wrote to
its log, read with struct by their byte layout.

  capture_records.py LOG
      one line per capture call, in order:
      "call=<name> modality=... study=... series=... root=... next=N
       number=N progression=... discipline=N name=... id=... birth=F
       others=... sex=... species=... breed=..." (one line, separated by tabs)
"""
import struct
import sys

REQUEST = struct.Struct("<I32s128s128s128sii1024si")
PATIENT = struct.Struct("<I128s128s4xd128s16s32s32s")
assert REQUEST.size == 1456 and PATIENT.size == 480


def text(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def main(path):
    data = open(path, "rb").read()
    at = 0
    calls = []
    while at < len(data):
        end = data.find(b"\n", at)
        if end < 0:
            break
        words = data[at:end].decode("latin-1").split(" ")
        at = end + 1
        kind = words[1] if len(words) > 1 else ""
        if kind.startswith("IXDLLCapture"):
            size, modality, study, series, root, nxt, number, progression, discipline = REQUEST.unpack_from(data, at)
            at += REQUEST.size
            if size != 1456:
                sys.exit("request record of size %d" % size)
            calls.append({"call": kind, "modality": text(modality), "study": text(study), "series": text(series),
                          "root": text(root), "next": nxt, "number": number, "progression": text(progression),
                          "discipline": discipline})
        elif kind == "patient":
            size, name, pid, birth, others, sex, species, breed = PATIENT.unpack_from(data, at)
            at += PATIENT.size
            if size != 480:
                sys.exit("patient record of size %d" % size)
            calls[-1].update({"name": text(name), "id": text(pid), "birth": birth, "others": text(others),
                              "sex": text(sex), "species": text(species), "breed": text(breed)})
    for call in calls:
        print("\t".join("%s=%s" % item for item in call.items()))


if __name__ == "__main__":
    main(sys.argv[1])
