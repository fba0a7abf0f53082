#!/usr/bin/python3
"""Checks KoLib's JSON parser and writer against Python's json module.

Each line of the table holds three hex fields: a JSON document, the compact
text KoLib wrote after parsing it, and the indented text. Both texts must
load (strictly) to the same value as the document itself; a scalar document
comes back from KoLib inside a one-element array. Prints "checked N".
"""
import json
import math
import sys


def same(a, b):
    if isinstance(a, bool) or isinstance(b, bool):
        return type(a) is type(b) and a == b
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return float(a) == float(b) or (math.isnan(a) and math.isnan(b))
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return list(a.keys()) == list(b.keys()) and all(same(a[k], b[k]) for k in a)
    return type(a) is type(b) and a == b


def main():
    count = 0
    failures = []
    with open(sys.argv[1]) as table:
        for line in table:
            document, compact, indented = (bytes.fromhex(f).decode("utf-8") for f in line.rstrip("\n").split("\t"))
            expected = json.loads(document)
            if not isinstance(expected, (list, dict)):
                expected = [expected]
            for name, text in (("compact", compact), ("indented", indented)):
                try:
                    got = json.loads(text)
                except ValueError as error:
                    failures.append(f"{document!r}: {name} text {text!r} does not load: {error}")
                    continue
                if not same(expected, got):
                    failures.append(f"{document!r}: {name} text {text!r} loads as {got!r}")
            count += 1
    for failure in failures:
        print(failure)
    print(f"checked {count}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
