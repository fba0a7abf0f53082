#!/usr/bin/env python3
"""Independent coder and decoder of the compressed container's code stream.

Stream rules: codes packed most-significant bit first; 0-255 literal bytes,
256 end of stream, 257 one bit wider, 258 dictionary flush, new strings from
259 up; a section starts at 9 bits with next code 259; the coder widens when
next code passes 511, 1023, ... and flushes when it passes 32767.

  container_lzw.py encode IN OUT   one section, closed with the end code
  container_lzw.py decode IN OUT   exit 0 at the end code, 3 when damaged
"""
import sys

END, BUMP, FLUSH, FIRST = 256, 257, 258, 259


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.nbits = 0

    def put(self, code, width):
        self.acc = (self.acc << width) | code
        self.nbits += width
        while self.nbits >= 8:
            self.nbits -= 8
            self.out.append((self.acc >> self.nbits) & 0xFF)
        self.acc &= (1 << self.nbits) - 1

    def finish(self):
        if self.nbits:
            self.out.append((self.acc << (8 - self.nbits)) & 0xFF)
            self.nbits = 0
        return bytes(self.out)


class BitReader:
    def __init__(self, data):
        self.data = data
        self.bitpos = 0
        self.nbits = len(data) * 8

    def get(self, width):
        end = self.bitpos + width
        if end > self.nbits:
            raise EOFError("stream ends inside a code")
        first, last = self.bitpos >> 3, (end - 1) >> 3
        chunk = int.from_bytes(self.data[first:last + 1], "big")
        self.bitpos = end
        return (chunk >> ((last + 1) * 8 - end)) & ((1 << width) - 1)


def encode(data):
    writer = BitWriter()
    if not data:
        writer.put(END, 9)
        return writer.finish()
    table = {}
    next_code, width, limit = FIRST, 9, 511
    prefix = data[0]
    for c in data[1:]:
        key = (prefix, c)
        if key in table:
            prefix = table[key]
            continue
        table[key] = next_code
        next_code += 1
        writer.put(prefix, width)
        prefix = c
        if next_code > 32767:
            writer.put(FLUSH, width)
            table = {}
            next_code, width, limit = FIRST, 9, 511
        elif next_code > limit:
            writer.put(BUMP, width)
            width += 1
            limit = limit * 2 + 1
    writer.put(prefix, width)
    writer.put(END, width)
    return writer.finish()


class Damaged(Exception):
    pass


def decode(data):
    """Returns the decoded bytes; raises Damaged when no end code is met."""
    reader = BitReader(data)
    out = bytearray()
    strings = {}
    width = 9
    next_code = FIRST
    try:
        while True:
            # first code of a section or after a flush
            code = reader.get(width)
            if code == END:
                return bytes(out)
            if code > 255:
                raise Damaged("first code %d is not a literal" % code)
            previous = bytes([code])
            out += previous
            while True:
                code = reader.get(width)
                if code == END:
                    return bytes(out)
                if code == BUMP:
                    if width == 15:
                        raise Damaged("code wider than 15 bits")
                    width += 1
                    continue
                if code == FLUSH:
                    strings = {}
                    width, next_code = 9, FIRST
                    break
                if code < 256:
                    current = bytes([code])
                elif code in strings:
                    current = strings[code]
                elif code == next_code:
                    current = previous + previous[:1]
                else:
                    raise Damaged("code %d not defined" % code)
                strings[next_code] = previous + current[:1]
                next_code += 1
                out += current
                previous = current
    except EOFError as error:
        raise Damaged(str(error))


def main(argv):
    if len(argv) != 4 or argv[1] not in ("encode", "decode"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[2], "rb") as source:
        data = source.read()
    if argv[1] == "encode":
        result = encode(data)
    else:
        try:
            result = decode(data)
        except Damaged as error:
            sys.stderr.write("damaged stream: %s\n" % error)
            return 3
    with open(argv[3], "wb") as target:
        target.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
