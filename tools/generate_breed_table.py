#!/usr/bin/env python3
"""Writes the SNOMED part of the breed table (main/dicom_adapters/src/
breed_table_snomed.cpp) from the Breed context group (CID 7480) that
python3-pydicom installs: the three entries every stored record relies on
first, then the group's concepts in the group's order.

  tools/generate_breed_table.py [output path]
Run with the system's python3 (/usr/bin/python3), which sees python3-pydicom.
"""
import sys

from pydicom.sr._cid_dict import cid_concepts
from pydicom.sr._concepts_dict import concepts

LEADING = [
    ("L-80139", "Hereford cattle superbreed"),
    ("L-8C338", "Merino sheep superbreed"),
    ("L-80121", "Africander cattle breed"),
]


def c_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(path):
    entries = list(LEADING)
    seen = {code for code, _ in entries}
    for scheme, names in cid_concepts[7480].items():
        for name in names:
            for code, (meaning, _cids) in concepts[scheme][name].items():
                if code not in seen:
                    seen.add(code)
                    entries.append((code, meaning))
    lines = [
        "// The SNOMED breeds of the breed table, in stored order. Written by",
        "// tools/generate_breed_table.py from the Breed context group (CID 7480);",
        "// regenerate rather than edit.",
        '#include "breed_table_snomed.h"',
        "",
        "#include <iterator>",
        "",
        "const DicomCodeEntry kSnomedBreeds[] = {",
    ]
    lines += [f"    {{{c_text(code)}, {c_text(meaning)}}}," for code, meaning in entries]
    lines += [
        "};",
        "",
        "const size_t kSnomedBreedCount = std::size(kSnomedBreeds);",
        "",
    ]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))
    print(f"{len(entries)} breeds")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "main/dicom_adapters/src/breed_table_snomed.cpp")
