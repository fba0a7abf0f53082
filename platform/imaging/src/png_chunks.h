// PNG files from outside are checked chunk by chunk before Qt's reader sees
// them: libpng allocates (and clears) a buffer of a chunk's declared length
// before it finds out the file is shorter, so a few hundred bytes claiming a
// text chunk of gigabytes would take the process's memory.
#pragma once

#include <cstdint>
#include <vector>

namespace qm::platform::imaging {

// Cuts the file before the first chunk whose declared length runs past the
// end of the data, and closes it there with an IEND chunk, so that what
// came before (all of the picture, when the damage is in a trailing
// ancillary chunk) still reads. Bytes that are not a PNG signature and
// well-formed files are left as they are. True when the data was cut.
bool TrimOverlongPngChunks(std::vector<uint8_t>& bytes);

}  // namespace qm::platform::imaging
