"""The IOD and module definitions of KoLib, read from the PS3.3 tables that
Debian's libgdcm3.0 package installs (Part3.xml, the 2008 edition), for
tools/generate_dicom_dictionary.py.

Only the composite IODs (table numbers beginning "A.") are taken. The
definitions become one byte stream of item lists (the layout is described in
kolib/dicom/include/kodicom/iod.h) and two row tables. Conditional modules
and conditional attributes count as user options (usage 3, type 3) except
where a condition below encodes the rule.
"""
import re
import struct
import xml.etree.ElementTree as ET

PART3 = "/usr/share/gdcm-3.0/XML/Part3.xml"

KIND_MODULE, KIND_INCLUDE, KIND_ATTRIBUTE, KIND_CONSTANT, KIND_CONDITION, KIND_OPERATOR, KIND_END = 1, 2, 3, 4, 5, 6, 8
OP_EQUAL, OP_NOT_EQUAL, OP_AND, OP_OR = 0, 1, 2, 3

ENTITIES = {
    "Patient": 0, "Study": 1, "Series": 2, "Frame of Reference": 3, "Equipment": 4, "Image": 5,
    "Waveform": 6, "Dose": 7, "Structure Set": 8, "Plan": 9, "Presentation State": 10,
    "Treatment Record": 11, "Document": 12, "MR Spectroscopy": 13, "Raw Data": 14,
    "Spatial Registration": 15, "Deformable Registration": 16, "Spatial Fiducials": 17,
    "Hanging Protocol": 18, "Encapsulated Document": 19, "Real World Value Mapping": 20,
    "Stereometric Relationship": 21, "Segmentation": 23,
}

# SOP classes whose names do not follow their IOD's name.
CLASS_EXCEPTIONS = {
    "CR Image": ["1.2.840.10008.5.1.4.1.1.1"],
    "NM Image": ["1.2.840.10008.5.1.4.1.1.20", "1.2.840.10008.5.1.4.1.1.5"],
    "US Image": ["1.2.840.10008.5.1.4.1.1.6.1", "1.2.840.10008.5.1.4.1.1.6"],
    "US Multi Frame Image": ["1.2.840.10008.5.1.4.1.1.3.1", "1.2.840.10008.5.1.4.1.1.3"],
    "SC Image": ["1.2.840.10008.5.1.4.1.1.7"],
    "Multi Frame Single Bit SC Image": ["1.2.840.10008.5.1.4.1.1.7.1"],
    "Multi Frame Grayscale Byte SC Image": ["1.2.840.10008.5.1.4.1.1.7.2"],
    "Multi Frame Grayscale Word SC Image": ["1.2.840.10008.5.1.4.1.1.7.3"],
    "Multi Frame True Color SC Image": ["1.2.840.10008.5.1.4.1.1.7.4"],
    "XRF Image": ["1.2.840.10008.5.1.4.1.1.12.2"],
    "PET Image": ["1.2.840.10008.5.1.4.1.1.128"],
    "Enhanced X-Ray Angiographic Image": ["1.2.840.10008.5.1.4.1.1.12.1.1"],
    "Enhanced X-Ray RF Image": ["1.2.840.10008.5.1.4.1.1.12.2.1"],
    "Basic Voice Audio": ["1.2.840.10008.5.1.4.1.1.9.4.1"],
    "12 Lead ECG": ["1.2.840.10008.5.1.4.1.1.9.1.1"],
    "General ECG": ["1.2.840.10008.5.1.4.1.1.9.1.2"],
    "Ambulatory ECG": ["1.2.840.10008.5.1.4.1.1.9.1.3"],
    "Hemodynamic": ["1.2.840.10008.5.1.4.1.1.9.2.1"],
    "Basic Cardiac EP": ["1.2.840.10008.5.1.4.1.1.9.3.1"],
}

PRESENTATION_UIDS = ["1.2.840.10008.5.1.4.1.1.1.1", "1.2.840.10008.5.1.4.1.1.1.2", "1.2.840.10008.5.1.4.1.1.1.3"]
PROCESSING_UIDS = [u + ".1" for u in PRESENTATION_UIDS]


class Item:
    """One item of a list; references are other lists (python lists) or
    items (for default constants), laid out later."""

    def __init__(self, kind, **fields):
        self.kind = kind
        self.__dict__.update(fields)


def attribute(tag, type_, items=None, default=None):
    return Item(KIND_ATTRIBUTE, tag=tag, type=type_, items=items, default=default)


def constant(value=None):
    return Item(KIND_CONSTANT, value=value)


def operator(op):
    return Item(KIND_OPERATOR, op=op)


def condition(expression, then_list, else_list):
    return Item(KIND_CONDITION, expression=expression, then_list=then_list, else_list=else_list)


def equals(tag, value):
    return [attribute(tag, 0), constant(value), operator(OP_EQUAL)]


def is_set(tag):
    return [attribute(tag, 0), constant(), operator(OP_NOT_EQUAL)]


def any_of(tag, values):
    expression = equals(tag, values[0])
    for value in values[1:]:
        expression += equals(tag, value) + [operator(OP_OR)]
    return expression


def chain(cases):
    """Conditions tried in turn: each else-list holds the next condition with
    its expression inline after it."""
    expression, then_list = cases[0]
    if len(cases) == 1:
        return condition(expression, then_list, [])
    rest = chain(cases[1:])
    inline = rest.expression
    rest.expression = None  # inline: the reference points just past the condition item
    return condition(expression, then_list, [rest] + inline)


def tag_of(text):
    return int(text.lower().replace("x", "0"), 16)  # a repeating group stands as its first


def shutter_chain(shape_tag, rect, circ, poly):
    return chain([
        (equals(shape_tag, "RECTANGULAR"), [attribute(t, 3) for t in rect]),
        (equals(shape_tag, "CIRCULAR"), [attribute(t, 3) for t in circ]),
        (equals(shape_tag, "POLYGONAL"), [attribute(t, 3) for t in poly]),
    ])


def conditions():
    """table id -> list of (tags replaced, condition item, tag before which to
    insert it when none of the tags is in the table)."""
    return {
        "C.7-1": [([0x00100035], condition(is_set(0x00100033) + is_set(0x00100034) + [operator(OP_OR)],
                                          [attribute(0x00100035, 1)], []), 0x00100040)],
        "C.7-11b": [([0x00281101, 0x00281102, 0x00281103, 0x00281201, 0x00281202, 0x00281203],
                     condition(equals(0x00280004, "PALETTE COLOR"),
                               [attribute(t, 1) for t in (0x00281101, 0x00281102, 0x00281103,
                                                          0x00281201, 0x00281202, 0x00281203)], []), None)],
        "C.7-17a": [([0x00181602, 0x00181604, 0x00181606, 0x00181608, 0x00181610, 0x00181612, 0x00181620],
                     shutter_chain(0x00181600, (0x00181602, 0x00181604, 0x00181606, 0x00181608),
                                   (0x00181610, 0x00181612), (0x00181620,)), None)],
        "C.8-28": [([0x00181702, 0x00181704, 0x00181706, 0x00181708, 0x00181710, 0x00181712, 0x00181720],
                    shutter_chain(0x00181700, (0x00181702, 0x00181704, 0x00181706, 0x00181708),
                                  (0x00181710, 0x00181712), (0x00181720,)), None)],
        "C.8-68": [([0x00080068], chain([
            (any_of(0x00080016, PRESENTATION_UIDS), [attribute(0x00080068, 1, default=constant("FOR PRESENTATION"))]),
            (any_of(0x00080016, PROCESSING_UIDS), [attribute(0x00080068, 1, default=constant("FOR PROCESSING"))]),
        ]), None)],
        "C.8-70": [([0x00282112], condition(equals(0x00282110, "01"), [attribute(0x00282112, 1)], []), None),
                   ([0x00281050, 0x00281051, 0x00281055],
                    condition(equals(0x00080068, "FOR PRESENTATION"),
                              [attribute(t, 3) for t in (0x00281050, 0x00281051, 0x00281055)], []), None)],
    }


# table id -> {tag: default constant}
DEFAULTS = {
    "C.8-2": {0x00280004: "MONOCHROME2"},
    "C.8-70": {0x00280004: "MONOCHROME2", 0x00280002: 1, 0x00281052: 0, 0x00281053: 1,
               0x00281054: "US", 0x20500020: "IDENTITY"},
    "C.8-75": {0x00080060: "IO"},
}

# IOD name -> {module name: condition expression}: modules listed under a condition.
MODULE_CONDITIONS = {
    "Digital Intra-Oral X-Ray Image": {
        "Overlay Plane": is_set(0x00700001),
        "VOI LUT": equals(0x00080068, "FOR PRESENTATION"),
    },
}


def iod_display_name(name):
    name = name.replace(" IOD Modules", "")
    return name.replace("X Ray", "X-Ray").replace("Intra Oral", "Intra-Oral")


def module_display_name(name):
    return re.sub(r"\s*Module Attributes$", "", name)


def norm(text):
    return re.sub(r"[^a-z0-9]", "", text.lower())


class Definitions:
    def __init__(self):
        root = ET.parse(PART3).getroot()
        self.modules_by_ref = {m.get("ref"): m for m in root.iter("module")}
        self.tables = {}
        self.tables_by_name = {}
        for node in list(root.iter("macro")) + list(root.iter("module")):
            self.tables[node.get("table").lower()] = node
            self.tables_by_name[norm(re.sub(r"(Module|Macro)? ?Attributes.*$", "", node.get("name")))] = node
        self.iods = [i for i in root.iter("iod") if i.get("table", "").startswith("A.")]
        self.lists = {}  # table id -> list, built once
        self.unresolved = 0
        self.conditions = conditions()

    def find_table(self, text):
        match = re.search(r"Table\s*([A-Z]\.[0-9][\w.\-]*|[0-9][\w.\-]*)", text)
        if match:
            key = match.group(1).rstrip(".").lower()
            if key in self.tables:
                return self.tables[key]
        quoted = re.search(r"'\s*([^']+)'", text)
        if quoted:
            key = norm(re.sub(r"Macro$", "", quoted.group(1).strip()))
            if key in self.tables_by_name:
                return self.tables_by_name[key]
        return None

    def table_list(self, node):
        key = node.get("table").lower()
        if key in self.lists:
            return self.lists[key]
        items = []
        self.lists[key] = items  # before filling: includes may come back here
        self.fill(node, items)
        return items

    def fill(self, node, top):
        key = node.get("table")
        rules = self.conditions.get(key, [])
        defaults = DEFAULTS.get(key, {})
        replaced = {tag: rule for rule in rules for tag in rule[0]}
        placed = set()
        stack = [top]  # the list of each nesting depth
        for entry in node:
            if entry.tag not in ("entry", "include"):
                continue
            text = entry.get("name") if entry.tag == "entry" else entry.get("ref")
            depth = len(text) - len(text.lstrip(">"))
            if depth >= len(stack):
                continue  # nested under an attribute that was left out
            del stack[depth + 1:]
            target = stack[depth]
            if entry.tag == "include":
                table = self.find_table(text)
                if table is None:
                    self.unresolved += 1
                    continue
                target.append(Item(KIND_INCLUDE, items=self.table_list(table)))
                continue
            if not entry.get("group"):
                continue
            tag = (tag_of(entry.get("group")) << 16) | tag_of(entry.get("element"))
            if depth == 0 and tag in replaced:
                rule = replaced[tag]
                if id(rule) not in placed:
                    placed.add(id(rule))
                    target.append(rule[1])
                stack.append([])  # its items are left out
                continue
            if depth == 0:
                for rule in rules:
                    if rule[2] == tag and id(rule) not in placed:
                        placed.add(id(rule))
                        target.append(rule[1])
            type_ = {"1": 1, "2": 2, "3": 3}.get(entry.get("type"), 3)
            item_list = []
            default = defaults.get(tag) if depth == 0 else None
            target.append(attribute(tag, type_, item_list, None if default is None else constant(default)))
            stack.append(item_list)
        for rule in rules:
            assert id(rule) in placed, "condition not placed in table %s" % key

    def build(self):
        """(iod rows, module rows, uid -> iod index); rows carry python lists."""
        iod_rows, module_rows, module_index = [], [], {}
        for iod in self.iods:
            name = iod_display_name(iod.get("name"))
            items = []
            wrapped = MODULE_CONDITIONS.get(name, {})
            for entry in iod.findall("entry"):
                module = self.modules_by_ref.get(entry.get("ref"))
                if module is None:
                    continue
                usage = {"M": 1}.get(entry.get("usage", "U")[:1], 3)
                module_list = self.table_list(module)
                if id(module_list) not in module_index:
                    module_index[id(module_list)] = len(module_rows)
                    module_rows.append((module_display_name(module.get("name")),
                                        ENTITIES.get(entry.get("ie"), 5), module_list))
                use = Item(KIND_MODULE, usage=usage, items=module_list)
                mname = module_display_name(module.get("name"))
                matched = [k for k in wrapped if norm(k) == norm(mname)]
                if matched:
                    items.append(condition(wrapped[matched[0]], [Item(KIND_MODULE, usage=3, items=module_list)], []))
                else:
                    items.append(use)
            iod_rows.append((name, 1 if "Retired" in name else 0, items))
        return iod_rows, module_rows

    def class_map(self, iod_rows, uid_rows):
        """uid -> index of its IOD row."""
        by_name = {norm(name): index for index, (name, _r, _l) in enumerate(iod_rows)}
        result = {}
        for uid, name, _kind, _flags in uid_rows:
            base = re.sub(r"\s*\(Retired\)", "", name)
            base = re.sub(r"\s*-\s*For (Presentation|Processing)", "", base)
            base = re.sub(r" Storage$", "", base)
            if norm(base) in by_name and "Storage" in name:
                result[uid] = by_name[norm(base)]
        for iod_name, uids in CLASS_EXCEPTIONS.items():
            index = by_name[norm(iod_name)]
            for uid in uids:
                result[uid] = index
        return result


class Stream:
    """Lays the lists out; a reference is the offset of a list's first item."""

    def __init__(self):
        self.data = bytearray([KIND_END])
        self.offsets = {}
        self.pending = []  # (position, object) of references to fix
        self.counts = {"lists": 0, "attributes": 0, "modules": 0, "includes": 0, "conditions": 0,
                       "operators": 0, "constants": 0, "defaults": 0}

    def ref(self, obj):
        self.pending.append((len(self.data), obj))
        self.data += b"\0\0\0\0"

    def place_list(self, items):
        if not items:
            return 0
        if id(items) in self.offsets:
            return self.offsets[id(items)]
        self.offsets[id(items)] = len(self.data)
        self.counts["lists"] += 1
        for item in items:
            self.put(item)
        self.data.append(KIND_END)
        return self.offsets[id(items)]

    def put(self, item):
        if item.kind == KIND_MODULE:
            self.counts["modules"] += 1
            self.data.append(KIND_MODULE | (item.usage << 5))
            self.ref(item.items)
        elif item.kind == KIND_INCLUDE:
            self.counts["includes"] += 1
            self.data.append(KIND_INCLUDE)
            self.ref(item.items)
        elif item.kind == KIND_ATTRIBUTE:
            self.counts["attributes"] += 1
            header = KIND_ATTRIBUTE | (item.type << 5)
            flags = 0
            if item.items:
                header |= 0x10
            if item.default is not None:
                flags |= 2
                header |= 0x80
            self.data.append(header)
            if header & 0x80:
                self.data.append(flags)
            self.data += struct.pack("<I", item.tag)
            if item.items:
                self.ref(item.items)
            if item.default is not None:
                self.counts["defaults"] += 1
                self.ref(item.default)
        elif item.kind == KIND_CONSTANT:
            self.counts["constants"] += 1
            self.put_constant(item)
        elif item.kind == KIND_OPERATOR:
            self.counts["operators"] += 1
            self.data.append(KIND_OPERATOR | (item.op << 4))
        elif item.kind == KIND_CONDITION:
            self.counts["conditions"] += 1
            self.data.append(KIND_CONDITION)
            if item.expression is None:
                # the expression follows inline in this list
                self.data += struct.pack("<I", len(self.data) + 12)
            else:
                self.ref(("expression", item))
            self.ref(item.then_list)
            self.ref(item.else_list)
        else:
            raise ValueError(item.kind)

    def put_constant(self, item):
        if item.value is None:
            self.data.append(KIND_CONSTANT)
        elif isinstance(item.value, int):
            self.data.append(KIND_CONSTANT | 0x10)
            self.data += struct.pack("<i", item.value)
        else:
            self.data.append(KIND_CONSTANT | 0x20)
            self.data += item.value.encode("ascii") + b"\0"

    def finish(self):
        while self.pending:
            pending, self.pending = self.pending, []
            resolved = []
            for position, obj in pending:
                if isinstance(obj, tuple):
                    offset = self.place_list(obj[1].expression)
                elif isinstance(obj, Item):
                    offset = self.offsets.get(id(obj))
                    if offset is None:
                        offset = self.offsets[id(obj)] = len(self.data)
                        self.counts["defaults_placed"] = self.counts.get("defaults_placed", 0) + 1
                        self.put_constant(obj)
                else:
                    offset = self.place_list(obj)
                resolved.append((position, offset))
            for position, offset in resolved:
                self.data[position:position + 4] = struct.pack("<I", offset)


def generate(uid_rows):
    """(iod rows [(name, retired, reference)], module rows [(name, entity,
    reference)], stream bytes, counts, uid -> IOD reference)."""
    definitions = Definitions()
    iod_rows, module_rows = definitions.build()
    stream = Stream()
    iods = [(name, retired, stream.place_list(items)) for name, retired, items in iod_rows]
    modules = [(name, entity, stream.place_list(items)) for name, entity, items in module_rows]
    stream.finish()
    assert len(set(r for _n, _r, r in iods)) == len(iods), "IOD references must be distinct"
    classes = {uid: iods[index][2] for uid, index in definitions.class_map(iod_rows, uid_rows).items()}
    counts = dict(stream.counts)
    counts["unresolved_includes"] = definitions.unresolved
    return iods, modules, bytes(stream.data), counts, classes
