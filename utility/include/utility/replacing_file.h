// COSPReplacingFile: a buffered file whose whole output replaces the file at
// a path only when the writer commits it. Until then the old file stays as it
// was, so an interrupted or failed write never leaves a short file behind
// (one that would read as defaults and lose the settings it held).
#pragma once

#include <string>

#include "utility/buffered_file.h"

class COSPReplacingFile : public COSPBufferedFile {
public:
    COSPReplacingFile();
    ~COSPReplacingFile() override;

    // Starts collecting output for path; nothing on disk changes yet.
    BOOL OpenReplace(const char* path);
    // Puts the collected bytes in place of the file (a temporary file beside
    // it, flushed and renamed over it) and closes; FALSE, with the old file
    // untouched, when any step fails.
    BOOL Commit();
    // Drops the collected bytes; the file stays as it was.
    void Discard();

    const std::string& GetBytes() const { return m_bytes; }

    BOOL FlushBuffer() override;

private:
    std::string m_target;
    std::string m_bytes;
};
