// The file meta information (group 0002) of a DICOM file written by this
// library when the dataset does not bring its own.
#pragma once

#include "kodicom/dataset.h"

namespace Vu::Dicom {

// Adds to `meta` what it lacks of the elements that name a file's content:
// (0002,0001) version 00 01, (0002,0002) and (0002,0003) from the first
// values of the source's (0008,0016) and (0008,0018) when those are not
// empty, and (0002,0010) Explicit VR Little Endian. Raises std::bad_alloc.
void CompleteFileMeta(Dataset& meta, const Dataset& source);

// The dataset to write as a file: the dataset itself when it has a group
// 0002; otherwise a new dataset sharing its elements, with a meta group made
// as CompleteFileMeta makes it (the body's transfer syntax named) plus this
// library's implementation class UID and version name.
Ko::Handle<Dataset> WithFileMeta(const Dataset& dataset);

}  // namespace Vu::Dicom
