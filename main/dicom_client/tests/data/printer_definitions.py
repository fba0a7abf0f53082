#!/usr/bin/env python3
"""Writes printer definition files from the documented layouts, independently
of the C++ reader: python3 printer_definitions.py <case> <output file>; the
case "peer" takes a name, the called AE title, the host and the port after
the file."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_definitions as base  # noqa: E402  (its main runs only as a script)

PRINTER_MAGIC = 0x98723645
OLDER_MAGIC = 0x65568568
BASE_LAYOUT_MAGIC = 0x93286592


def u32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


text = base.text


def printer_fields(medium='CLEAR FILM', copies=3, tail=5):
    """The 32 printer fields; tail is how many of the last five words are written."""
    out = u32(3) + text('STANDARD\\1,1') + text('HIGH') + text(medium) + u32(copies)
    out += text('PORTRAIT') + text('14INX17IN') + text('MAGAZINE') + text('cfg=1') + text('STANDARD')
    out += text('CUBIC') + text('MEDIUM') + text('NO') + u32(20) + u32(310) + text('') + u32(150)
    out += text('WHITE') + u32(-1) + text('REVERSE') + text('DECIMATE') + u32(1) + u32(1) + text('ANN1')
    out += u32(2) + u32(1) + u32(2)
    last = [u32(1), u32(1), u32(24), u32(0), u32(1)]
    return out + b''.join(last[:tail])


def current_printer(name, **kw):
    return base.current_entry(name, rules=(), server_type=8, options=0) + printer_fields(**kw)


def peer_printer(name, called, host, port):
    """A printer on a test peer: no encryption, no rules, and the settings a
    DCMTK dcmprscp configured for paper takes (the definition's defaults
    otherwise)."""
    out = u32(base.LIST_MAGIC) + u32(16) + u32(8) + base.u64(0) + base.u64(0) + u32(1) + u32(0)
    out += text(name) + text(called) + text(host) + u32(port) + text('QMTEST') + u32(0) + u32(0) + text('')
    out += text('') + u32(16384) + text('') + text('') + text('') + u32(0) + base.block(b'\0' * 28)
    out += base.tags([]) + base.tags([]) + u32(0)
    out += u32(1) + text('STANDARD\\1,1') + text('MED') + text('PAPER') + u32(1) + text('PORTRAIT')
    out += text('8INX10IN') + text('MAGAZINE') + text('') + text('<DO NOT SPECIFY>') + text('NONE') + text('')
    out += text('YES') + u32(-1) + u32(-1) + text('') + u32(-1) + text('') + u32(-1) + text('NORMAL')
    out += text('<DO NOT SPECIFY>') + u32(0) + u32(0) + text('') + u32(1) + u32(0) + u32(1) + u32(0) + u32(0)
    out += u32(12) + u32(1) + u32(1)
    return out


def main():
    case, path = sys.argv[1], sys.argv[2]
    if case == 'peer':
        # peer <path> <name> <called AE> <host> <port>
        data = base.header(PRINTER_MAGIC, 1, 1) + peer_printer(sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]))
    elif case == 'current':
        data = base.header(PRINTER_MAGIC, 1, 2) + current_printer('Laser') + current_printer('Paper', medium='PAPER')
    elif case == 'older_magic':
        data = base.header(OLDER_MAGIC, 7, 1) + current_printer('Older')
    elif case == 'base_layout_current':
        data = base.header(BASE_LAYOUT_MAGIC, 16, 1) + current_printer('BaseCurrent')
    elif case == 'base_layout_second':
        data = base.header(BASE_LAYOUT_MAGIC, 5, 1) + base.second_entry(5, 0xABCD0002) + printer_fields()
    elif case.startswith('last_tail_'):
        tail = int(case.split('_')[2])
        data = base.header(PRINTER_MAGIC, 1, 2) + current_printer('Full') + current_printer('Short', tail=tail)
    elif case == 'cut_inside_fields':
        cut = current_printer('Cut')
        data = base.header(PRINTER_MAGIC, 1, 2) + current_printer('Whole') + cut[:len(cut) - 60]
    elif case == 'first_magic':
        data = base.header(base.FIRST_MAGIC, 1, 0)
    elif case == 'count_above':
        data = base.header(PRINTER_MAGIC, 1, 0xFFFFFFFF) + current_printer('Only')
    else:
        raise SystemExit('unknown case ' + case)
    with open(path, 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
