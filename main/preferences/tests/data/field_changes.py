#!/usr/bin/env python3
"""The fields that differ between two configuration files of one kind, read
with the independent reader of the layouts (configuration_files.py).

  field_changes.py <configuration_files.py folder> <kind> <before> <after>

prints "number=value" for every field (and "extra number" for every extra
block) of <after> that differs from <before>, in file order; line breaks in
a text are printed as \\r and \\n, so that each field stays on one line."""
import sys

sys.path.insert(0, sys.argv[1])
import configuration_files  # noqa: E402


def main():
    kind, before_path, after_path = sys.argv[2], sys.argv[3], sys.argv[4]
    before, before_extra = configuration_files.read(kind, open(before_path, 'rb').read())
    after, after_extra = configuration_files.read(kind, open(after_path, 'rb').read())
    for number, value in after.items():
        if before.get(number) != value:
            print('%d=%s' % (number, str(value).replace('\r', '\\r').replace('\n', '\\n')))
    for number, value in after_extra.items():
        if before_extra.get(number) != value:
            print('extra %d' % number)
    return 0


if __name__ == '__main__':
    sys.exit(main())
