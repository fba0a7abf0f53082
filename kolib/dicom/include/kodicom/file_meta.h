// The file meta information (group 0002) of every DICOM file this library
// writes: complete, and true to the dataset written after it.
#pragma once

#include "kodicom/dataset.h"

namespace Vu::Dicom {

// Brings `meta` to what a file's meta group must say: (0002,0001) version
// 00 01 when absent; (0002,0002) and (0002,0003) equal to the first values
// of the source's (0008,0016) and (0008,0018) (replacing what a former
// writer left; kept as they are when the source has no such value);
// (0002,0010) Explicit VR Little Endian when absent; and (0002,0012) and
// (0002,0013) naming the program's installed identity whoever wrote the
// dataset before (implementation_identity.h), or, with none installed,
// this library where they are missing. New elements replace the handles in `meta`; the
// elements it held are never changed. Raises std::bad_alloc.
void CompleteFileMeta(Dataset& meta, const Dataset& source);

// The dataset to write as a Part 10 file: a new dataset sharing the
// dataset's elements, with its meta group completed by CompleteFileMeta and
// (0002,0010) naming the transfer syntax the body is written in. The
// caller's dataset is not changed.
Ko::Handle<Dataset> WithFileMeta(const Dataset& dataset);

}  // namespace Vu::Dicom
