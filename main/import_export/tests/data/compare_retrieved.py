#!/usr/bin/env python3
"""Compares what a retrieval wrote with the files that were stored, with
pydicom:

  compare_retrieved.py STORED_DIR RETRIEVED_DIR

A retrieved file whose SOP Instance UID a stored file has must hold the same
elements (the file meta group aside). One that none has must be a volume
assembled from a stored single-frame series: its frames the slices' pixel
data in instance order, its Source Image Sequence naming the first slice.
Prints "equal N", "volume FRAMES SERIES" per volume and "mismatch WHAT" per
difference."""
import os
import sys

import pydicom


def main():
    stored = {}
    for name in os.listdir(sys.argv[1]):
        ds = pydicom.dcmread(os.path.join(sys.argv[1], name))
        stored[ds.SOPInstanceUID] = ds
    equal = 0
    for name in sorted(os.listdir(sys.argv[2])):
        got = pydicom.dcmread(os.path.join(sys.argv[2], name))
        source = stored.get(got.SOPInstanceUID)
        if source is not None:
            tags = set(e.tag for e in source) | set(e.tag for e in got)
            diffs = [str(t) for t in sorted(tags) if t.group != 0x0002 and
                     (t not in source or t not in got or source[t].value != got[t].value)]
            if diffs:
                print('mismatch %s %s' % (name, ' '.join(diffs)), flush=True)
            else:
                equal += 1
            continue
        slices = sorted((d for d in stored.values() if d.SeriesInstanceUID == got.SeriesInstanceUID
                         and d.Modality == 'CT'), key=lambda d: int(d.InstanceNumber))
        frames = int(getattr(got, 'NumberOfFrames', 1))
        if not slices or frames != len(slices):
            print('mismatch %s unknown image of %d frames' % (name, frames), flush=True)
            continue
        if got.PixelData[:len(b''.join(s.PixelData for s in slices))] != b''.join(s.PixelData for s in slices):
            print('mismatch %s frames differ from the slices' % name, flush=True)
        reference = got.get('SourceImageSequence')
        if not reference or reference[0].ReferencedSOPInstanceUID != slices[0].SOPInstanceUID:
            print('mismatch %s no reference to the first slice' % name, flush=True)
        print('volume %d %s' % (frames, got.SeriesInstanceUID), flush=True)
    print('equal %d' % equal, flush=True)


if __name__ == '__main__':
    main()
