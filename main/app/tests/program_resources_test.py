#!/usr/bin/env python3
"""The real QuillmossKRM binary carries the pictures its windows show.

  program_resources_test.py <QuillmossKRM> <source root>

Every resource of the program's description must lie in the binary byte for
byte (a description that is not compiled in leaves its dialogs blank), and
every library description under a resources/ folder must be reached from the
program's description, so that a library adding pictures cannot be left out.
Plug-ins carry their own tables and are not part of the program's."""
import os
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    program, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "tools"))
    import qm_resources

    description = os.path.join(source, "main", "app", "resources", "program_resources.txt")
    entries, inputs = qm_resources.parse_description(description)
    reached = {os.path.abspath(description)} | {os.path.abspath(p) for p in inputs}

    with open(program, "rb") as handle:
        binary = handle.read()

    missing = [f"{kind} {ident}" for (kind, ident), data in sorted(entries.items(), key=str)
               if data not in binary]
    if missing:
        fail("not compiled into the program: " + ", ".join(missing))

    # The windows named in the program's dialogs need these at least: the
    # proxy window's clip, the database dialogs' and label dialogs' pictures,
    # the processing box's picture and the dialog styling's.
    for key in [("AVI", 13016), ("BITMAP", 13059), ("BITMAP", 13133), ("BITMAP", 13134),
                ("BITMAP", 13026), ("BITMAP", 206), ("BITMAP", 13062),
                ("BITMAP", 146), ("BITMAP", 147), ("BITMAP", 1158), ("BITMAP", 1163), ("BITMAP", 13015),
                ("BITMAP", 1169), ("BITMAP", 225), ("BITMAP", 215), ("BITMAP", 135), ("BITMAP", 1177),
                ("BITMAP", 13021), ("BITMAP", 13046), ("BITMAP", 13068), ("BITMAP", 202), ("BITMAP", 316),
                ("ICON", 128)]:
        if key not in entries:
            fail(f"the program's description lacks {key[0]} {key[1]}")

    left_out = []
    for top in ("controls", "imaging", "kolib", "main", "utility", "platform"):
        for folder, subfolders, files in os.walk(os.path.join(source, top)):
            subfolders[:] = [d for d in subfolders if d not in ("tests", "fuzz", "bench")]
            parts = os.path.relpath(folder, source).split(os.sep)
            if "resources" not in parts:
                continue
            for name in files:
                path = os.path.abspath(os.path.join(folder, name))
                if name.endswith(".txt") and path not in reached:
                    left_out.append(os.path.relpath(path, source))
    if left_out:
        fail("library resource descriptions the program does not include: " + ", ".join(sorted(left_out)))
    print(f"{len(entries)} resources compiled into the program")


if __name__ == "__main__":
    main()
