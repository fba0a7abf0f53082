#!/usr/bin/env python3
"""Writes server definition files from the documented layouts, independently
of the C++ reader: python3 server_definitions.py <case> <output file>."""
import struct
import sys

LIST_MAGIC = 0x87654321
FIRST_MAGIC = 0x12345678


def u32(v):
    return struct.pack('<I', v)


def u64(v):
    return struct.pack('<Q', v)


def u16(v):
    return struct.pack('<H', v)


def text(s):
    b = s.encode('latin-1')
    return u32(len(b)) + b


def block(payload):
    return u32(len(payload)) + payload


def tags(values):
    return u32(len(values)) + b''.join(u32(t) for t in values)


def pair(tag, value):
    v = value.encode('latin-1')
    return u32(tag) + v + b'\0' * (128 - len(v))


def current_entry(name, rules=(('0x00080060', 'CR;DX'),), rule_blocks=None, server_type=1, options=0x185):
    out = u32(LIST_MAGIC) + u32(16) + u32(server_type) + u64(options) + u64(0x1122334455667788)
    out += u32(1) + u32(1) + text(name) + text('PACS_AE') + text('10.0.0.5') + u32(104)
    out += text('WS1') + u32(11112) + u32(2) + text('/certs/ws.pfx') + text('%f %l') + u32(16384)
    out += text('Clinic') + text('1 Main St') + text('Radiology') + u32(1)
    out += block(b'\0' * 28)
    out += tags([0x00100030, 0x00101000]) + tags([0x00080050])
    if rule_blocks is None:
        rule_blocks = [block(pair(int(t, 16), v)) for t, v in rules]
    out += u32(len(rule_blocks)) + b''.join(rule_blocks)
    return out


def header(magic, version, count):
    return u32(magic) + u32(version) + u32(count)


def older_start(name, encryption_code, ignored_size, ignored_count=2):
    out = u32(1) + text(name) + text('OLD_AE') + text('old.host') + u32(4242) + text('OLDWS') + u32(5000)
    out += u32(encryption_code) + u32(7) + u32(8) + u32(9) + text('old.pfx') + text('%l, %f')
    out += u32(ignored_count) + b'\xEE' * (ignored_size * ignored_count)
    out += tags([0x00100010])
    return out


def second_entry(version, encryption_code):
    out = older_start('Second', encryption_code, 160)
    out += u32(5) + text('Inst') + text('Addr') + text('Dept') + u32(1) + b'\0' * 28 + u32(3)
    out += tags([0x00200010, 0x00080020]) + u32(32768)
    if version < 2:
        return out
    out += u32(1) + u32(1) + pair(0x00080060, 'MG')
    if version < 3:
        return out
    out += u16(1) + u16(0)
    if version < 4:
        return out
    out += u32(1)
    if version < 5:
        return out
    out += u32(0) + u32(9)
    return out


def first_entry(version, kind):
    out = older_start('First', 0xABCD0001, 8)
    if version <= 1:
        return out
    out += u32(kind)
    if version <= 2:
        return out
    out += text('FInst') + text('FAddr') + text('FDept') + u32(1)
    if version <= 3:
        return out
    out += b'\0' * 28
    if version <= 4:
        return out
    out += u32(1)
    if version <= 5:
        return out
    out += tags([0x00081030])
    if version <= 6:
        return out
    out += b'\x55' * 64
    if version <= 7:
        return out
    out += u32(1)
    if version <= 8:
        return out
    out += u32(1)
    return out


def main():
    case, path = sys.argv[1], sys.argv[2]
    if case == 'current':
        data = header(LIST_MAGIC, 16, 2) + current_entry('PACS') + current_entry(
            'Archive', rules=(('0x00080060', '!PX'), ('0x00100020', 'A*')), server_type=7, options=0)
    elif case == 'count_above':
        data = header(LIST_MAGIC, 16, 5) + b''.join(current_entry('S%d' % i) for i in range(3))
    elif case == 'cut':
        fourth = current_entry('S3')
        data = header(LIST_MAGIC, 16, 5) + b''.join(current_entry('S%d' % i) for i in range(3)) + fourth[:len(fourth) // 2]
    elif case == 'rule_blocks':
        short = block(pair(0x00080060, 'SHORTVALUE')[:100])
        long_ = block(pair(0x00100020, 'LONGVALUE') + b'\x77' * 68)
        data = header(LIST_MAGIC, 16, 2) + current_entry('Blocks', rule_blocks=[short, long_]) + current_entry('After')
    elif case == 'huge_count':
        entry = current_entry('Huge')
        # The mandatory tag count of the entry made absurd.
        marker = tags([0x00080050])
        at = entry.index(marker)
        data = header(LIST_MAGIC, 16, 1) + entry[:at] + u32(0xFFFFFFF0) + entry[at + 4:]
    elif case == 'bad_preamble':
        data = header(LIST_MAGIC, 16, 2) + current_entry('Good') + u32(0xDEADBEEF) + current_entry('Bad')[4:]
    elif case.startswith('version17_'):
        magic = LIST_MAGIC if case.endswith('current') else FIRST_MAGIC
        body = b'' if magic == LIST_MAGIC else first_entry(17, 0)
        data = header(magic, 17, 1) + body
    elif case.startswith('second_'):
        version = int(case.split('_')[1])
        code = int(case.split('_')[2], 16)
        data = header(LIST_MAGIC, version, 1) + second_entry(version, code)
    elif case.startswith('first_'):
        version = int(case.split('_')[1])
        kind = int(case.split('_')[2])
        data = header(FIRST_MAGIC, version, 1) + first_entry(version, kind)
    elif case == 'unknown_magic':
        data = header(0x11111111, 1, 0)
    elif case == 'short_header':
        data = u32(LIST_MAGIC) + u32(16)
    elif case == 'empty_list':
        data = header(LIST_MAGIC, 16, 0)
    else:
        raise SystemExit('unknown case ' + case)
    with open(path, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
