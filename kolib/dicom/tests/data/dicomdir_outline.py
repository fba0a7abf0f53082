#!/usr/bin/python3
"""Prints the records of a DICOMDIR as pydicom's FileSet reads them: one line
per record, in the file's own order: depth, record type, referenced file ID
(components joined by backslashes)."""
import sys
import warnings

from pydicom import dcmread
from pydicom.fileset import FileSet


def walk(node, depth):
    for child in node.children:
        file_id = child._record.get("ReferencedFileID")
        if file_id is None:
            text = ""
        elif isinstance(file_id, str):
            text = file_id
        else:
            text = "\\".join(file_id)
        print(depth, child.record_type, text)
        walk(child, depth + 1)


# The files a record references need not be there.
warnings.simplefilter("ignore")
walk(FileSet(dcmread(sys.argv[1]))._tree, 0)
