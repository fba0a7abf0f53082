#!/usr/bin/env python3
"""Writer and reader of the two configuration file layouts, written from the
layouts alone with struct, to make fixtures for the C++ store and to check
the bytes its writer produces field by field.

Both files are plain little-endian field sequences without header; a text is
an int32 byte count and the bytes, a list an int32 count and texts, a block an
int32 length and bytes. The per-computer file has extra blocks right after
fields 96 and 136 (recently-used lists) and 252 (the mixed-modality layouts).

Usage:
  configuration_files.py make <kind> <path> <spec.json>
      spec: {"values": {field: value}, "cut_after": n,
             "distinct": true (every field a value of its own), "distinct_until": n,
             "replace": {field: hex bytes written in place of the field},
             "raw_after": {field: hex bytes appended after that field},
             "expect": {field: value the checker expects instead},
             "mixed_hex": the bytes of the block after field 252,
             "expect_mixed": [[modalities, layout], ...] the checker expects there}
  configuration_files.py check <kind> <path> <spec.json>
      compares every field of the file with the same spec (reserved fields
      must hold zeros, texts empty, requirement records their initial state);
      prints one line per difference, exit status 1 when there is any.
  configuration_files.py dump <kind> <path>
  configuration_files.py ends <kind> <path>
      prints the byte offset where each field (with the block after it)
      ends, one "field offset" line each, then "seal offset" where the
      seal begins.
"""
import json
import struct
import zlib
import sys

RESERVED = True

COMPUTER = [
    (1, 'i32', 0),
    (2, 'text', ''),
    (3, 'bytes16', None, RESERVED),
    (4, 'i32', 1),
    (5, 'bytes16', None),
    (6, 'i64', 0, RESERVED),
    (7, 'i64', 0, RESERVED),
    (8, 'i32', 1),
    (9, 'i32', 0),
    (10, 'i32', 0),
    (11, 'i32', 0),
    (12, 'i32', 1),
    (13, 'i32', 0),
    (14, 'i32', 1),
    (15, 'i32', 0),
    (16, 'i32', 0, RESERVED),
    (17, 'text', '%ProgramData%\\KRM\\Fallbin'),
    (18, 'text', ''),
    (19, 'i32', 0, RESERVED),
    (20, 'text', ''),
    (21, 'i32', 0, RESERVED),
    (22, 'i32', 0, RESERVED),
    (23, 'i32', 0, RESERVED),
    (24, 'i32', 0),
    (25, 'i32', 0),
    (26, 'i32', 0, RESERVED),
    (27, 'i32', 0, RESERVED),
    (28, 'i32', 0, RESERVED),
    (29, 'i32', 0, RESERVED),
    (30, 'i32', 2),
    (31, 'i32', 4),
    (32, 'i64', 1039),
    (33, 'i32', 0),
    (34, 'i32', 0),
    (35, 'i32', 1),
    (36, 'text', ''),
    (37, 'f64', 0.0),
    (38, 'f64', 0.0),
    (39, 'f64', 0.0),
    (40, 'i32', 83),
    (41, 'i32', 0),
    (42, 'i32', 0),
    (43, 'text', ''),
    (44, 'text', ''),
    (45, 'i32', 0, RESERVED),
    (46, 'i32', 1),
    (47, 'i32', 0),
    (48, 'i32', 0),
    (49, 'i32', 0),
    (50, 'i32', 0),
    (51, 'text', '', RESERVED),
    (52, 'i32', 0, RESERVED),
    (53, 'i32', 0),
    (54, 'i32', 0, RESERVED),
    (55, 'i32', 0, RESERVED),
    (56, 'i32', 0, RESERVED),
    (57, 'i32', 0, RESERVED),
    (58, 'text', ''),
    (59, 'i32', 0, RESERVED),
    (60, 'i32', 0),
    (61, 'i32', 1),
    (62, 'i32', 1),
    (63, 'i32', 0, RESERVED),
    (64, 'i32', 0),
    (65, 'i32', 0),
    (66, 'i32', 0, RESERVED),
    (67, 'i32', 0, RESERVED),
    (68, 'i32', 0, RESERVED),
    (69, 'block144', None, RESERVED),
    (70, 'i32', 2),
    (71, 'i32', 3),
    (72, 'i32', 0, RESERVED),
    (73, 'i32', 0, RESERVED),
    (74, 'i32', 0, RESERVED),
    (75, 'i32', 0, RESERVED),
    (76, 'block8', None),
    (77, 'i32', 1),
    (78, 'text', ''),
    (79, 'i32', 0),
    (80, 'text', ''),
    (81, 'rect', None),
    (82, 'text', ''),
    (83, 'list', None),
    (84, 'i32', 0),
    (85, 'i32', 0),
    (86, 'i32', 10),
    (87, 'i32', 1),
    (88, 'i32', 10),
    (89, 'i32', 0),
    (90, 'i32', 0),
    (91, 'i32', 10),
    (92, 'text', ''),
    (93, 'i32', 0),
    (94, 'i32', 0),
    (95, 'i32', 0),
    (96, 'i32', 0),
    (97, 'i32', 11),
    (98, 'i32', 0),
    (99, 'i32', 1),
    (100, 'i32', 1),
    (101, 'i32', 0),
    (102, 'i32', 0),
    (103, 'rect', None),
    (104, 'i32', 0, RESERVED),
    (105, 'i32', 0, RESERVED),
    (106, 'i32', 0),
    (107, 'i32', 0),
    (108, 'i32', 0),
    (109, 'i32', 0),
    (110, 'i32', -1),
    (111, 'i32', 0),
    (112, 'i32', -1),
    (113, 'list', None),
    (114, 'list', None),
    (115, 'i32', 1),
    (116, 'i32', 2),
    (117, 'i32', 0),
    (118, 'i32', 2),
    (119, 'i32', 1),
    (120, 'i32', 1),
    (121, 'rect', None),
    (122, 'text', ''),
    (123, 'i32', 1),
    (124, 'i32', 3),
    (125, 'i32', ('computer', 84)),
    (126, 'i32', 0),
    (127, 'bytes16', None),
    (128, 'bytes16', None),
    (129, 'i32', 1),
    (130, 'i64', -1),
    (131, 'i64', -1),
    (132, 'i64', -1),
    (133, 'i64', -1),
    (134, 'i64', -1),
    (135, 'i64', -1),
    (136, 'i32', 1),
    (137, 'i32', 0),
    (138, 'i32', 150),
    (139, 'i32', 2),
    (140, 'text', ''),
    (141, 'i32', 0),
    (142, 'text', ''),
    (143, 'i32', 1),
    (144, 'i32', 2),
    (145, 'i64', 0),
    (146, 'i64', 0),
    (147, 'i64', 0),
    (148, 'i64', 0),
    (149, 'i64', 0),
    (150, 'i64', 0),
    (151, 'i64', 0),
    (152, 'i32', 1),
    (153, 'i32', 2),
    (154, 'i32', 4),
    (155, 'i32', 1),
    (156, 'text', ''),
    (157, 'text', ''),
    (158, 'i32', 0),
    (159, 'text', ''),
    (160, 'i32', 0),
    (161, 'i32', 0),
    (162, 'text', ''),
    (163, 'i32', 1),
    (164, 'i32', 0),
    (165, 'i32', 0),
    (166, 'bytes44', None),
    (167, 'i32', 0),
    (168, 'i32', 0),
    (169, 'i32', 1),
    (170, 'text', ''),
    (171, 'text', ''),
    (172, 'rect', None),
    (173, 'i32', 0),
    (174, 'i32', 0),
    (175, 'i32', 2),
    (176, 'bytes40', None),
    (177, 'i32', 1),
    (178, 'rect', None),
    (179, 'i32', 0),
    (180, 'i32', 0),
    (181, 'text', ''),
    (182, 'i32', 0),
    (183, 'i32', 0),
    (184, 'f64', 0.0, RESERVED),
    (185, 'i32', 800),
    (186, 'i32', 600),
    (187, 'i32', 0),
    (188, 'text', ''),
    (189, 'i32', 2),
    (190, 'i32', 0),
    (191, 'i32', 0),
    (192, 'bytes44', None),
    (193, 'i32', 0),
    (194, 'rect', None),
    (195, 'text', ''),
    (196, 'i32', 0),
    (197, 'i32', 1),
    (198, 'i32', 1),
    (199, 'i32', 0),
    (200, 'i32', 0),
    (201, 'bytes44', None),
    (202, 'text', ''),
    (203, 'i32', 0, RESERVED),
    (204, 'i32', 0, RESERVED),
    (205, 'i32', 0),
    (206, 'i32', 10),
    (207, 'i32', 1),
    (208, 'i32', 0),
    (209, 'i32', 2),
    (210, 'list', None),
    (211, 'bytes44', None),
    (212, 'i32', 0),
    (213, 'i32', 0),
    (214, 'text', ''),
    (215, 'i32', 1),
    (216, 'text', ''),
    (217, 'i32', 0),
    (218, 'i32', 1),
    (219, 'i32', 1),
    (220, 'i32', 1),
    (221, 'i32', 0),
    (222, 'i32', ('computer', 165)),
    (223, 'i32', ('computer', 165)),
    (224, 'i32', -1),
    (225, 'i32', 0),
    (226, 'i32', 0),
    (227, 'i32', 2000),
    (228, 'i32', 0),
    (229, 'i32', 1),
    (230, 'i32', 1),
    (231, 'f64', 0.0),
    (232, 'i32', 0),
    (233, 'i32', 0),
    (234, 'i32', 0),
    (235, 'i32', 0),
    (236, 'bytes44', None),
    (237, 'i32', 0, RESERVED),
    (238, 'i32', 0),
    (239, 'i32', 0),
    (240, 'i32', 0),
    (241, 'text', ''),
    (242, 'i32', 0),
    (243, 'i32', 1),
    (244, 'bytes44', None),
    (245, 'text', ''),
    (246, 'i32', 0),
    (247, 'i32', 0),
    (248, 'i32', 1),
    (249, 'i32', 0),
    (250, 'i32', 0),
    (251, 'i32', 0),
    (252, 'list', None),
    (253, 'i32', 1),
    (254, 'i32', 0),
    (255, 'text', ''),
    (256, 'i32', 0),
    (257, 'i32', -1),
    (258, 'i32', 1),
    (259, 'i32', 0),
    (260, 'text', '', RESERVED),
    (261, 'i32', 0, RESERVED),
    (262, 'i32', 0),
    (263, 'i32', 11),
    (264, 'list', None),
]

SHARED = [
    (1, 'i32', 2),
    (2, 'i32', 0),
    (3, 'i32', 42),
    (4, 'i32', 4),
    (5, 'i32', 1),
    (6, 'i32', 1),
    (7, 'i32', 1),
    (8, 'i32', 136),
    (9, 'i32', 0),
    (10, 'i32', 1),
    (11, 'i32', 0),
    (12, 'i32', 1),
    (13, 'i32', 1),
    (14, 'i32', 0),
    (15, 'block144', None),
    (16, 'i32', 3),
    (17, 'i32', 1),
    (18, 'i32', 0),
    (19, 'i32', 1),
    (20, 'i32', 1),
    (21, 'text', ''),
    (22, 'i32', 650),
    (23, 'i64', 0),
    (24, 'i64', 1031),
    (25, 'i32', 1),
    (26, 'i32', 1),
    (27, 'i32', 1),
    (28, 'list', None),
    (29, 'list', None),
    (30, 'i32', 0),
    (31, 'i32', 2),
    (32, 'i32', 0),
    (33, 'pair', None),
    (34, 'i32', 0, RESERVED),
    (35, 'i32', 1),
    (36, 'i32', 0),
    (37, 'i32', 0),
    (38, 'i32', 1),
    (39, 'i32', 1),
    (40, 'i32', 0),
    (41, 'i32', 0),
    (42, 'i32', ('shared', 5)),
    (43, 'i32', ('shared', 6)),
    (44, 'i32', ('shared', 7)),
    (45, 'i32', ('shared', 39)),
    (46, 'i32', 1),
    (47, 'i32', 0),
    (48, 'block144', None),
    (49, 'i32', 1),
    (50, 'list', None),
    (51, 'i32', ('computer', 125)),
    (52, 'i32', ('computer', 126)),
    (53, 'i32', 1),
    (54, 'i32', 0),
    (55, 'text', ''),
    (56, 'i32', 0),
    (57, 'i32', 0),
    (58, 'i32', 1),
    (59, 'i32', 0),
    (60, 'i32', 5),
    (61, 'i32', 1),
    (62, 'i32', 0),
    (63, 'i32', 0),
    (64, 'i32', 0),
    (65, 'text', ''),
    (66, 'i32', 1),
    (67, 'i32', 0),
    (68, 'i32', 0),
    (69, 'i32', 0),
    (70, 'i32', 1),
    (71, 'i32', 0),
    (72, 'i32', 1),
    (73, 'i32', 0),
    (74, 'i32', 4),
    (75, 'i32', 0),
    (76, 'i32', 2),
    (77, 'i32', 0),
    (78, 'i32', 1),
    (79, 'i32', 0),
    (80, 'i32', 0),
    (81, 'i32', 0),
    (82, 'text', ''),
    (83, 'i32', 0),
    (84, 'list', None),
    (85, 'i32', 0),
    (86, 'i32', 34567),
    (87, 'i32', 0),
    (88, 'i32', 1),
    (89, 'i32', 0, RESERVED),
    (90, 'i64', 256),
    (91, 'i64', 770),
    (92, 'i32', 0),
    (93, 'i32', 0),
    (94, 'i32', 1),
    (95, 'i32', 0),
    (96, 'i32', 0),
    (97, 'text', ''),
    (98, 'i32', 7663),
    (99, 'i32', 0),
    (100, 'i32', 1),
    (101, 'i32', 0),
    (102, 'i32', 0),
    (103, 'i32', 1),
    (104, 'i32', 1),
    (105, 'i32', 0),
    (106, 'text', ''),
    (107, 'i32', 0),
    (108, 'i32', 0),
    (109, 'i32', 0),
    (110, 'i32', 0),
    (111, 'i32', 0),
    (112, 'i32', 0),
    (113, 'i32', 0),
    (114, 'i32', 0),
    (115, 'i32', ('shared', 41)),
    (116, 'i32', 0),
    (117, 'i32', 0),
    (118, 'i32', 0),
    (119, 'text', ''),
    (120, 'i32', 0),
    (121, 'i32', 1),
    (122, 'i32', 0),
    (123, 'i32', 0),
    (124, 'i32', 0),
    (125, 'i32', 1),
    (126, 'i32', 1),
    (127, 'text', ''),
    (128, 'i32', 0),
    (129, 'list', None),
    (130, 'i32', 1),
    (131, 'i32', 0),
    (132, 'i32', 1),
    (133, 'i32', 6),
    (134, 'i32', 6),
    (135, 'i32', 3),
    (136, 'list', None),
    (137, 'i32', 0, RESERVED),
    (138, 'text', '<PRINTEDDATE>'),
    (139, 'text', "Printed from '<COMPUTERNAME>' by '<USER>'"),
    (140, 'text', '<IMAGEMAG>'),
    (141, 'text', '<PAGEOFPAGE>'),
    (142, 'text', '<SIGNATURE>'),
    (143, 'text', '<IMAGECOUNT>'),
    (144, 'text', '<PAGEOFPAGE>'),
    (145, 'text', '<SIGNATURE>'),
    (146, 'text', '<IMAGECOUNT>'),
    (147, 'text', ''),
    (148, 'text', '<SIGNATURE>'),
    (149, 'text', '<LAYOUTNAME>'),
    (150, 'text', ''),
    (151, 'text', '<SIGNATURE>'),
    (152, 'block60', None),
    (153, 'block60', None),
    (154, 'i32', 0),
    (155, 'i32', 0),
    (156, 'i32', 0),
    (157, 'i32', 0),
    (158, 'i32', 0),
    (159, 'i32', 0),
    (160, 'i32', 1),
    (161, 'i32', 0),
    (162, 'i32', 0),
    (163, 'i32', 0),
    (164, 'i32', 0),
    (165, 'i32', 0),
    (166, 'list', None),
    (167, 'i32', 0),
    (168, 'i32', 0),
    (169, 'i32', 0),
    (170, 'i32', 0),
    (171, 'i32', 0),
    (172, 'text', '<TAKENDATE>\r\n<PATIENTNAME>\r\n<PATIENTDOB>'),
    (173, 'text', ''),
    (174, 'i32', 0),
    (175, 'i32', 0),
    (176, 'i32', 0),
    (177, 'i32', 0),
    (178, 'text', ''),
    (179, 'i32', 0),
    (180, 'i32', 0),
    (181, 'i32', 0),
    (182, 'i32', 0),
    (183, 'i32', 0),
    (184, 'i32', 0),
    (185, 'i32', 0),
    (186, 'text', ''),
    (187, 'i32', 0),
    (188, 'i32', 1),
    (189, 'i32', 1),
    (190, 'i32', 0),
    (191, 'i32', 0),
    (192, 'i32', 1),
    (193, 'i32', 0),
    (194, 'text', ''),
    (195, 'text', ''),
    (196, 'text', ''),
    (197, 'i32', 0),
    (198, 'i32', 0),
    (199, 'list', None),
    (200, 'i32', 0),
    (201, 'text', ''),
    (202, 'i32', 0),
    (203, 'i32', 0),
    (204, 'list', None),
    (205, 'i32', 0),
    (206, 'i32', 0),
]

LAYOUTS = {'computer': COMPUTER, 'shared': SHARED}
# Blocks that follow a field of the per-computer file directly.
EXTRA_AFTER = {'computer': {96: 'mru', 136: 'mru', 252: 'mixed'}, 'shared': {}}

INITIAL_REQUIREMENTS = struct.pack('<iiQ128s', 0, 0, 0xFFFFFFFFFFFFFFFF & ~0x20, b'')
# The teeth selection record as initialised: its size, then no teeth.
EMPTY_TEETH = struct.pack('<I36x', 40)
DEFAULT_FONT = struct.pack('<5i8B32s', 0, 110, 0, 0, 400, 0, 0, 0, 0, 0, 0, 5, 0, b'MS Shell Dlg')
BUILT_IN_MIXED = [(['DX', 'ES', 'PX', 'XC'], 'Study DX PX XC and ES.PIL'),
                  (['DX', 'PX', 'XC'], 'Study DX PX XC.PIL'),
                  (['IO', 'XC'], 'Study IO and XC.PIL')]


def field_default(kind, number, typ, default, values):
    if isinstance(default, tuple):
        other_kind, other = default
        return values[(other_kind, other)]
    if typ == 'list':
        return []
    if typ == 'rect':
        return [0, 0, 0, 0]
    if typ == 'bytes40':
        return EMPTY_TEETH.hex()
    if typ.startswith('bytes'):
        return '00' * int(typ[5:])
    if typ == 'block144':
        return INITIAL_REQUIREMENTS.hex()
    if typ == 'block60':
        return DEFAULT_FONT.hex()
    if typ == 'block8':
        return struct.pack('<ii', 600, 400).hex()
    if typ == 'pair':
        return [2500, 2500]
    return default


def distinct_value(number, typ):
    """A value no default has, different for every field."""
    if typ == 'i32':
        return 1000 + number
    if typ == 'i64':
        return (1 << 40) + number
    if typ == 'f64':
        return number + 0.25
    if typ == 'text':
        return 'text %d' % number
    if typ == 'list':
        return ['first %d' % number, 'second %d' % number]
    if typ == 'rect':
        return [number, number + 1, number + 2, number + 3]
    if typ.startswith('bytes') or typ.startswith('block'):
        size = int(typ[5:])
        return bytes((number + i) % 256 for i in range(size)).hex()
    if typ == 'pair':
        return [1000 + number, 2000 + number]
    raise ValueError(typ)


def text_bytes(text):
    data = text.encode('latin-1')
    return struct.pack('<i', len(data)) + data


def pack(typ, value):
    if typ == 'i32':
        return struct.pack('<i', value)
    if typ == 'i64':
        return struct.pack('<q', value)
    if typ == 'f64':
        return struct.pack('<d', value)
    if typ == 'text':
        return text_bytes(value)
    if typ == 'list':
        return struct.pack('<i', len(value)) + b''.join(text_bytes(t) for t in value)
    if typ in ('rect', 'pair'):
        return struct.pack('<%di' % len(value), *value)
    if typ.startswith('bytes'):
        data = bytes.fromhex(value)
        assert len(data) == int(typ[5:])
        return data
    if typ.startswith('block'):
        data = bytes.fromhex(value)
        return struct.pack('<i', len(data)) + data
    if typ == 'mru':
        return pack('list', value)
    if typ == 'mixed':
        out = struct.pack('<II', 1, len(value))
        for modalities, layout in value:
            out += pack('list', modalities) + text_bytes(layout)
        return out
    raise ValueError(typ)


def expected_values(kind, spec):
    """Every field's value as the case description gives the file."""
    given = {int(k): v for k, v in spec.get('values', {}).items()}
    resolved = {}
    out = {}
    for other_kind in ('computer', 'shared'):
        for number, typ, default, *rest in LAYOUTS[other_kind]:
            if rest:
                value = None
            elif other_kind == kind and number in given:
                value = given[number]
            elif other_kind == kind and distinct(spec, number):
                value = distinct_value(number, typ)
            else:
                value = field_default(other_kind, number, typ, default, resolved)
            resolved[(other_kind, number)] = value
            if other_kind == kind:
                out[number] = value
    return out


def distinct(spec, number):
    return spec.get('distinct') and number <= spec.get('distinct_until', number)


def extras(spec):
    chosen = {96: ['progression a', 'progression b'], 136: ['layout a'],
              252: [(['CT', 'MR'], 'Mixed.PIL'), (['IO'], 'Intraoral.PIL')]}
    default = {96: [], 136: [], 252: BUILT_IN_MIXED}
    return {n: chosen[n] if distinct(spec, n) else default[n] for n in chosen}


def write(kind, path, spec):
    values = expected_values(kind, spec)
    cut_after = spec.get('cut_after')
    raw_after = {int(k): bytes.fromhex(v) for k, v in spec.get('raw_after', {}).items()}
    replace = {int(k): bytes.fromhex(v) for k, v in spec.get('replace', {}).items()}
    extra = extras(spec)
    out = b''
    for number, typ, default, *rest in LAYOUTS[kind]:
        if number in replace:
            out += replace[number]
        elif rest:
            out += reserved_bytes(typ)
        else:
            out += pack(typ, values[number])
        if number in EXTRA_AFTER[kind]:
            if number == 252 and 'mixed_hex' in spec:
                out += bytes.fromhex(spec['mixed_hex'])
            else:
                out += pack(EXTRA_AFTER[kind][number], extra[number])
        out += raw_after.get(number, b'')
        if cut_after is not None and number == cut_after:
            break
    with open(path, 'wb') as f:
        f.write(out)


def reserved_bytes(typ):
    if typ == 'text':
        return text_bytes('')
    if typ == 'block144':
        return pack('block144', INITIAL_REQUIREMENTS.hex())
    if typ.startswith('bytes'):
        return b'\0' * int(typ[5:])
    return {'i32': b'\0' * 4, 'i64': b'\0' * 8, 'f64': b'\0' * 8}[typ]


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise EOFError('field cut off at byte %d' % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))

    def text(self):
        (n,) = self.unpack('<i')
        if n < 0 or n >= 65536:
            raise ValueError('text length %d at byte %d' % (n, self.pos - 4))
        return self.take(n).decode('latin-1')

    def value(self, typ):
        if typ == 'i32':
            return self.unpack('<i')[0]
        if typ == 'i64':
            return self.unpack('<q')[0]
        if typ == 'f64':
            return self.unpack('<d')[0]
        if typ == 'text':
            return self.text()
        if typ in ('list', 'mru'):
            (n,) = self.unpack('<i')
            return [self.text() for _ in range(n)]
        if typ == 'rect':
            return list(self.unpack('<4i'))
        if typ == 'pair':
            return list(self.unpack('<2i'))
        if typ.startswith('bytes'):
            return self.take(int(typ[5:])).hex()
        if typ.startswith('block'):
            (n,) = self.unpack('<i')
            return self.take(n).hex()
        if typ == 'mixed':
            version, rows = self.unpack('<II')
            if version != 1:
                raise ValueError('mixed-modality block version %d' % version)
            out = []
            for _ in range(rows):
                modalities = self.value('list')
                out.append((modalities, self.text()))
            return out
        raise ValueError(typ)


def read(kind, data):
    """Every field and extra block of a complete file, in file order."""
    reader = Reader(data)
    fields, extra = {}, {}
    for number, typ, default, *rest in LAYOUTS[kind]:
        fields[number] = reader.value(typ)
        if number in EXTRA_AFTER[kind]:
            extra[number] = reader.value(EXTRA_AFTER[kind][number])
    # The program's seal: "QMCF" and the CRC-32 of every byte before it.
    if len(data) - reader.pos == 8 and data[reader.pos:reader.pos + 4] == b'QMCF':
        if struct.unpack_from('<I', data, reader.pos + 4)[0] != zlib.crc32(data[:reader.pos]):
            raise ValueError('the seal does not match the fields')
        reader.pos += 8
    if reader.pos != len(data):
        raise ValueError('%d bytes after the last field' % (len(data) - reader.pos))
    return fields, extra


def normal(value):
    if isinstance(value, tuple):
        return [normal(v) for v in value]
    if isinstance(value, list):
        return [normal(v) for v in value]
    return value


def check(kind, path, spec):
    with open(path, 'rb') as f:
        data = f.read()
    fields, extra = read(kind, data)
    values = expected_values(kind, spec)
    wanted_extra = extras(spec)
    if 'expect_mixed' in spec:
        wanted_extra[252] = [tuple(row) for row in spec['expect_mixed']]
    overrides = {int(k): v for k, v in spec.get('expect', {}).items()}
    problems = []
    for number, typ, default, *rest in LAYOUTS[kind]:
        want = reserved_value(typ) if rest else values[number]
        want = overrides.get(number, want)
        if normal(fields[number]) != normal(want):
            problems.append('field %d: %r, expected %r' % (number, fields[number], want))
        if number in EXTRA_AFTER[kind] and normal(extra[number]) != normal(wanted_extra[number]):
            problems.append('block after field %d: %r, expected %r' % (number, extra[number], wanted_extra[number]))
    for line in problems:
        print(line)
    return 1 if problems else 0


def reserved_value(typ):
    if typ == 'text':
        return ''
    if typ == 'block144':
        return INITIAL_REQUIREMENTS.hex()
    if typ.startswith('bytes'):
        return '00' * int(typ[5:])
    return 0.0 if typ == 'f64' else 0


def main(argv):
    command, kind, path = argv[1], argv[2], argv[3]
    spec = json.loads(open(argv[4]).read()) if len(argv) > 4 else {}
    if command == 'make':
        write(kind, path, spec)
        return 0
    if command == 'check':
        return check(kind, path, spec)
    if command == 'ends':
        reader = Reader(open(path, 'rb').read())
        for number, typ, default, *rest in LAYOUTS[kind]:
            reader.value(typ)
            if number in EXTRA_AFTER[kind]:
                reader.value(EXTRA_AFTER[kind][number])
            print(number, reader.pos)
        print('seal', reader.pos)
        return 0
    if command == 'dump':
        fields, extra = read(kind, open(path, 'rb').read())
        print(json.dumps({'fields': fields, 'extra': extra}, indent=1))
        return 0
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
