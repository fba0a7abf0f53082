#!/usr/bin/python3
"""Reads DICOM DA, TM and DT texts with pydicom and compares the result with
the value the library gave for the same text. Each line of the input file is
VR <tab> text <tab> expected, where expected is ISO text: YYYY-MM-DD for DA,
HH:MM:SS.ffffff for TM, YYYY-MM-DDTHH:MM:SS.ffffff for DT, with a trailing Z
when the value is UTC (DT texts with an offset are compared in UTC)."""
import datetime
import sys
import warnings

from pydicom.valuerep import DA, DT, TM


def reading(vr, text):
    if vr == "DA":
        return DA(text).isoformat()
    if vr == "TM":
        t = TM(text)
        return f"{t.hour:02}:{t.minute:02}:{t.second:02}.{t.microsecond:06}"
    if vr == "DT":
        value = DT(text)
        suffix = ""
        if value.tzinfo is not None:
            value = value.astimezone(datetime.timezone.utc).replace(tzinfo=None)
            suffix = "Z"
        return value.strftime("%Y-%m-%dT%H:%M:%S.%f").rjust(26, "0") + suffix
    raise ValueError(f"unknown VR {vr}")


def main(path):
    warnings.simplefilter("error")
    failures = 0
    count = 0
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            vr, text, expected = line.split("\t")
            count += 1
            try:
                got = reading(vr, text)
            except Exception as exc:  # noqa: BLE001 - pydicom refuses with several kinds
                print(f"{vr} {text!r}: pydicom cannot read it: {exc}")
                failures += 1
                continue
            if got != expected:
                print(f"{vr} {text!r}: pydicom reads {got}, the library {expected}")
                failures += 1
    print(f"{count} values checked, {failures} failures")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
