#!/usr/bin/env python3
"""Turns a resource description file into a C++ resource table.

Description file, one resource a line:
    STRING <id> "text"            string-table entry
    DIALOG <id> "caption"         dialog caption
    BINARY <type> <id> <path>     bytes of a file (path relative to this file)
    INCLUDE <path>                the resources of another description file
Blank lines and lines starting with '#' or ';' are ignored. Identifiers are
decimal or 0x-hexadecimal 32-bit numbers; a BINARY resource may instead have
a name (upper-case letters, digits and '_', not starting with a digit), looked
up by name as Windows looks up string-named resources. Type names are
upper-case letters, digits and '_'. Texts are UTF-8 and know the escapes \\n \\t \\r \\\\ and \\".
"""

import argparse
import os
import re
import shlex
import sys

TEXT_KINDS = ("STRING", "DIALOG")
TYPE_NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")
RESOURCE_NAME = re.compile(r"^[A-Z_][A-Z0-9_]*$")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"'}


class DescriptionError(Exception):
    pass


def parse_id(text):
    try:
        value = int(text, 16) if text.lower().startswith("0x") else int(text, 10)
    except ValueError:
        raise DescriptionError(f"bad identifier '{text}'")
    if not 0 <= value <= 0xFFFFFFFF:
        raise DescriptionError(f"identifier {text} out of range")
    return value


def parse_text(rest):
    rest = rest.strip()
    if len(rest) < 2 or not rest.startswith('"') or not rest.endswith('"'):
        raise DescriptionError("text must be one double-quoted string")
    body = rest[1:-1]
    out = []
    i = 0
    while i < len(body):
        ch = body[i]
        if ch == "\\":
            if i + 1 >= len(body) or body[i + 1] not in ESCAPES:
                raise DescriptionError(f"unknown escape in text at column {i + 2}")
            out.append(ESCAPES[body[i + 1]])
            i += 2
            continue
        if ch == '"':
            raise DescriptionError('a double quote inside a text must be written \\"')
        out.append(ch)
        i += 1
    return "".join(out).encode("utf-8")


def parse_description(path, entries=None, inputs=None, including=()):
    base = os.path.dirname(os.path.abspath(path))
    if entries is None:
        entries = {}
    if inputs is None:
        inputs = []
    including = including + (os.path.abspath(path),)
    with open(path, "rb") as handle:
        raw_lines = handle.read().split(b"\n")
    for number, raw in enumerate(raw_lines, start=1):
        try:
            line = raw.decode("utf-8").strip()
        except UnicodeDecodeError:
            raise DescriptionError(f"{path}:{number}: line is not UTF-8")
        if not line or line[0] in "#;":
            continue
        try:
            keyword, _, rest = line.partition(" ")
            if keyword in TEXT_KINDS:
                id_text, _, text = rest.strip().partition(" ")
                key = (keyword, parse_id(id_text))
                data = parse_text(text)
            elif keyword == "BINARY":
                fields = shlex.split(rest)
                if len(fields) != 3:
                    raise DescriptionError("BINARY needs a type, an identifier and a path")
                type_name, id_text, file_name = fields
                if not TYPE_NAME.match(type_name) or type_name in TEXT_KINDS:
                    raise DescriptionError(f"bad resource type '{type_name}'")
                if RESOURCE_NAME.match(id_text):
                    key = (type_name, id_text)
                else:
                    key = (type_name, parse_id(id_text))
                file_path = os.path.join(base, file_name)
                try:
                    with open(file_path, "rb") as source:
                        data = source.read()
                except OSError as error:
                    raise DescriptionError(f"cannot read '{file_path}': {error.strerror}")
                inputs.append(os.path.abspath(file_path))
            elif keyword == "INCLUDE":
                fields = shlex.split(rest)
                if len(fields) != 1:
                    raise DescriptionError("INCLUDE needs one path")
                included = os.path.abspath(os.path.join(base, fields[0]))
                if included in including:
                    raise DescriptionError(f"'{fields[0]}' includes itself")
                if not os.path.isfile(included):
                    raise DescriptionError(f"cannot read '{included}'")
                inputs.append(included)
                parse_description(included, entries, inputs, including)
                continue
            else:
                raise DescriptionError(f"unknown keyword '{keyword}'")
        except DescriptionError as error:
            if str(error).startswith(path):
                raise
            raise DescriptionError(f"{path}:{number}: {error}")
        if key in entries:
            raise DescriptionError(f"{path}:{number}: {key[0]} {key[1]} is defined twice")
        entries[key] = data
    return entries, inputs


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def byte_rows(data):
    # Every resource carries a terminator behind its bytes, so texts can be
    # handed out as C strings and no array is empty.
    data = data + b"\0"
    for start in range(0, len(data), 16):
        yield "    " + ", ".join(f"0x{b:02X}" for b in data[start:start + 16]) + ","


def generate(module, description, entries):
    # Numbered entries by type and number; named ones carry the number 0 and
    # follow the numbered entry 0 of their type, ordered by name.
    def order(key):
        named = isinstance(key[1], str)
        return (key[0].encode("ascii"), 0 if named else key[1], named, key[1] if named else "")
    keys = sorted(entries, key=order)
    lines = [
        f"// Generated from {os.path.basename(description)} by tools/qm_resources.py; do not edit.",
        '#include "platform/resources.h"',
        "",
        "namespace {",
    ]
    for index, key in enumerate(keys):
        lines.append(f"const unsigned char kData{index}[] = {{")
        lines.extend(byte_rows(entries[key]))
        lines.append("};")
    if keys:
        lines.append("const qm::platform::ResourceEntry kEntries[] = {")
        for index, (type_name, ident) in enumerate(keys):
            size = len(entries[(type_name, ident)])
            if isinstance(ident, str):
                lines.append(f"    {{{c_string(type_name)}, 0u, kData{index}, {size}u, {c_string(ident)}}},")
            else:
                lines.append(f"    {{{c_string(type_name)}, {ident}u, kData{index}, {size}u, nullptr}},")
        lines.append("};")
    lines.append("}  // namespace")
    lines.append("")
    entries_name = "kEntries" if keys else "nullptr"
    lines.append('extern "C" __attribute__((visibility("hidden"))) const qm::platform::ResourceTable '
                 f"qm_module_resources = {{{c_string(module)}, {entries_name}, {len(keys)}u}};")
    lines.append("")
    lines.append("namespace {")
    lines.append("const qm::platform::ResourceTableRegistration kRegistration(&qm_module_resources);")
    lines.append("}  // namespace")
    return "\n".join(lines) + "\n"


def depfile_path(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", required=True, help="module name (the CMake target)")
    parser.add_argument("--input", required=True, help="resource description file")
    parser.add_argument("--output", required=True, help="C++ file to write")
    parser.add_argument("--depfile", help="Makefile-style list of the files read")
    args = parser.parse_args()

    try:
        entries, inputs = parse_description(args.input)
    except OSError as error:
        print(f"qm_resources: cannot read '{args.input}': {error.strerror}", file=sys.stderr)
        return 1
    except DescriptionError as error:
        print(f"qm_resources: {error}", file=sys.stderr)
        return 1

    text = generate(args.module, args.input, entries)
    with open(args.output, "w", encoding="utf-8") as out:
        out.write(text)
    if args.depfile:
        with open(args.depfile, "w", encoding="utf-8") as dep:
            files = [os.path.abspath(args.input)] + inputs
            dep.write(depfile_path(os.path.abspath(args.output)) + ": " +
                      " ".join(depfile_path(f) for f in files) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
