#!/usr/bin/python3
"""Checks a file of DICOM UIDs, one a line, with pydicom's own validator:
every UID valid and at most 64 characters, and no UID twice."""
import sys

from pydicom import config
from pydicom.uid import UID
from pydicom.valuerep import validate_value


def main(path):
    with open(path, encoding="ascii") as f:
        uids = [line.strip() for line in f if line.strip()]
    seen = set()
    failures = 0
    for uid in uids:
        try:
            validate_value("UI", uid, config.RAISE)
            if not UID(uid).is_valid or len(uid) > 64:
                raise ValueError("not a valid UID")
        except Exception as exc:  # noqa: BLE001 - report every kind of refusal
            print(f"invalid UID {uid!r}: {exc}")
            failures += 1
        if uid in seen:
            print(f"duplicate UID {uid}")
            failures += 1
        seen.add(uid)
    print(f"{len(uids)} UIDs checked, {failures} failures")
    return 1 if failures or not uids else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
