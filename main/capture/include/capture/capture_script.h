// CCaptureScript: a named, ordered list of capture steps that acquires a
// whole examination in one go. Every newly made script gets an identifier of
// its own (a random GUID text); clones and copies keep their source's. The
// script owns its steps.
#pragma once

#include "capture/capture_script_entry.h"
#include "platform/afx.h"

class COSPBufferedFile;

namespace qm::capture {

class CCaptureScript {
public:
    CCaptureScript();
    ~CCaptureScript();
    CCaptureScript(const CCaptureScript&) = delete;
    CCaptureScript& operator=(const CCaptureScript&) = delete;

    CCaptureScriptEntry* AddStep(const char* modality, const char* progression, const char* extension);
    // Takes ownership; past the end appends.
    void InsertStep(int index, CCaptureScriptEntry* step);
    // Hands the step over to the caller; null outside the steps.
    CCaptureScriptEntry* DetachStep(int index);
    void RemoveStep(int index);
    void RemoveAllSteps();
    int GetStepCount() const { return static_cast<int>(m_steps.GetSize()); }
    CCaptureScriptEntry* GetStep(int index) const;

    // u32 step count, identifier, name, description, then the steps.
    BOOL Read(COSPBufferedFile& file, LONG version);
    BOOL Write(COSPBufferedFile& file) const;
    // A name and at least one step; then every step is checked, each bad one
    // adding its line to the message.
    BOOL Validate(CString& message) const;
    // "Step 1: ...", one per step, joined by the separator.
    CString Describe(const char* separator) const;
    int MoveStepUp(int index);
    int MoveStepDown(int index);
    // Deletes the steps and empties the texts, the identifier included.
    void Reset();
    void CopyFrom(const CCaptureScript& other);
    CCaptureScript* Clone() const;

    CString m_identifier;
    CString m_name;
    CString m_description;

private:
    CArray<CCaptureScriptEntry*, CCaptureScriptEntry*> m_steps;
};

}  // namespace qm::capture
