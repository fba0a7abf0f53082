#!/usr/bin/env python3
"""Writes the bytes of (C000,0007) of a DICOM file to OUT, as pydicom reads them.

  read_label_element.py FILE OUT
"""
import sys

import pydicom

ds = pydicom.dcmread(sys.argv[1])
element = ds[0xC0000007]
with open(sys.argv[2], "wb") as f:
    f.write(bytes(element.value))
