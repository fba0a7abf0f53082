#!/usr/bin/env python3
"""The fields that differ between two configuration files of one kind, read
with the independent reader of the layouts (configuration_files.py).

  field_changes.py <configuration_files.py folder> <kind> <before> <after> [<kind> <before> <after> ...]

prints "kind number=value" for every field (and "kind extra number" for
every extra block) of each <after> that differs from its <before>, in file
order; line breaks in a text are printed as \\r and \\n, so that each field
stays on one line. Several pairs are compared by one start, since a page test
compares both files after every change."""
import sys

sys.path.insert(0, sys.argv[1])
import configuration_files  # noqa: E402


def main():
    arguments = sys.argv[2:]
    if not arguments or len(arguments) % 3:
        print('usage: field_changes.py <folder> <kind> <before> <after> [...]', file=sys.stderr)
        return 2
    for i in range(0, len(arguments), 3):
        kind, before_path, after_path = arguments[i:i + 3]
        before, before_extra = configuration_files.read(kind, open(before_path, 'rb').read())
        after, after_extra = configuration_files.read(kind, open(after_path, 'rb').read())
        for number, value in after.items():
            if before.get(number) != value:
                print('%s %d=%s' % (kind, number, str(value).replace('\r', '\\r').replace('\n', '\\n')))
        for number, value in after_extra.items():
            if before_extra.get(number) != value:
                print('%s extra %d' % (kind, number))
    return 0


if __name__ == '__main__':
    sys.exit(main())
