// The modality-to-study-layout map's block inside the per-computer file
// (right after its field 252). The map itself belongs to the retrieved-images
// page, which installs its own reader and writer at start-up; until then the
// block is kept as it was read, so a save never loses it.
#pragma once

#include "platform/afx.h"

class COSPBufferedFile;

class IMixedModalityBlock {
public:
    virtual ~IMixedModalityBlock() = default;
    // Reads the block at the file's position. When it cannot be read the map
    // takes its built-in rows (after any rows read before the failure).
    virtual BOOL Read(COSPBufferedFile& file) = 0;
    // Appends the block; FALSE makes the whole configuration write fail.
    virtual BOOL Write(COSPBufferedFile& file) = 0;
};

// The installed block, or the built-in one that keeps the block by its
// layout: version, rows of modality lists and layout file names.
IMixedModalityBlock& GetMixedModalityBlock();
// Null puts the built-in one back. The object must outlive its installation.
void InstallMixedModalityBlock(IMixedModalityBlock* block);
