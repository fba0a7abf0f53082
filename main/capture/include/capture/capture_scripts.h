// CCaptureScripts: every capture script of the workstation, kept sorted by
// name in "CaptureScripts.DAT" in the program folder. Without the file the
// collection holds three built-in scripts, which are written only when the
// scripts dialog saves.
//
// File, little-endian: u32 0x07150754, u32 0xCAEC2019, u32 version (1
// written, up to 1 read), u32 script count, then per script: u32 step
// count, identifier, name, description, and per step modality, progression
// and extension. A text is a u32 byte count (below 65,536) and the bytes.
#pragma once

#include "capture/capture_script.h"
#include "platform/afx.h"
#include "utility/shared_file.h"

namespace qm::capture {

class CCaptureScripts : public COSPSharedFile {
public:
    static constexpr DWORD kFileIdentifier1 = 0x07150754;
    static constexpr DWORD kFileIdentifier2 = 0xCAEC2019;
    static constexpr LONG kFileVersion = 1;

    CCaptureScripts() = default;
    ~CCaptureScripts() override;
    CCaptureScripts(const CCaptureScripts&) = delete;
    CCaptureScripts& operator=(const CCaptureScripts&) = delete;

    // A header that cannot be accepted is told in a warning box and leaves
    // the collection empty; a damaged record ends reading silently with the
    // scripts read whole so far (then FALSE).
    BOOL Read(COSPBufferedFile& file) override;
    void GetFileName(CString& path) override;
    BOOL Write(COSPBufferedFile& file) override;
    // The file is missing: nothing is read, the defaults come in instead.
    void SetDefaults(BOOL& proceed);
    void OnFileMissing(BOOL& proceed) override { SetDefaults(proceed); }

    // The three built-in scripts, only into an empty collection.
    void AddDefaults();
    void RemoveAll();
    void CopyFrom(const CCaptureScripts& other);
    // By name, ignoring case; scripts of equal names keep their order.
    void Sort();

    CCaptureScript* FindById(const char* identifier) const;
    CCaptureScript* FindByName(const char* name) const;
    BOOL HasScript(const char* name) const { return FindByName(name) != nullptr; }

    int GetCount() const { return static_cast<int>(m_scripts.GetSize()); }
    CCaptureScript* GetAt(int index) const;
    // Takes ownership.
    void Add(CCaptureScript* script);
    void RemoveAt(int index);

private:
    CArray<CCaptureScript*, CCaptureScript*> m_scripts;
};

// The program's one collection.
CCaptureScripts& GetCaptureScripts();

}  // namespace qm::capture
