// CCaptureScriptEntry: one step of a capture script: the modality the step
// captures, the tooth progression file (a file name in the program folder)
// that guides the device, and the capture plug-in file (a file name in the
// program folder) to use. Each may be empty, though not all three.
#pragma once

#include "platform/afx.h"

class COSPBufferedFile;

namespace qm::capture {

class CCaptureScriptEntry {
public:
    CCaptureScriptEntry() = default;
    CCaptureScriptEntry(const char* modality, const char* progression, const char* extension);

    // Modality, progression and extension as length-prefixed texts.
    BOOL Read(COSPBufferedFile& file);
    BOOL Write(COSPBufferedFile& file) const;
    // Appends at most one line (after a line break when the message is not
    // empty) telling why the step cannot run: nothing to do, or a named file
    // that is not in the program folder.
    BOOL Validate(CString& message) const;
    // The parts that are set, e.g. "Capture modality (IO), Progression (FMX_18.Progression)".
    CString Describe() const;

    void CopyFrom(const CCaptureScriptEntry& other);
    CCaptureScriptEntry* Clone() const;
    void Reset();

    CString m_modality;
    CString m_progression;
    CString m_extension;
};

}  // namespace qm::capture
