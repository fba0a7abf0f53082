// COSPSharedFile: base of the settings objects whose file lives in a shared
// configuration folder. The file is replaced as a whole, so readers on other
// workstations see the old or the new file, and notice a new one by its
// modification time.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/buffered_file.h"

class COSPSharedFile {
public:
    COSPSharedFile() = default;

    // The derived class reads its settings. The file is not open when it does
    // not exist (the derived class then sets its defaults).
    virtual BOOL Read(COSPBufferedFile& file) = 0;
    virtual void GetFileName(CString& path) = 0;
    // The path for loading (TRUE) or saving (FALSE); GetFileName for both.
    virtual void GetFilePath(CString& path, BOOL forLoading);
    virtual BOOL Write(COSPBufferedFile& file) = 0;
    // Asked before loading a file that does not exist; TRUE loads anyway.
    virtual void OnFileMissing(BOOL& proceed);
    virtual ~COSPSharedFile() = default;

    // Reads the file. Only a missing file reaches Read unopened: an existing
    // file that cannot be opened (another program holds it) is tried again
    // for a short while and then gives FALSE without calling Read, so its
    // settings are never replaced by defaults.
    BOOL Load();
    // Writes a temporary file beside the real one and renames it over the real
    // one. FALSE, with the real file untouched, when any step fails.
    BOOL Save();
    // TRUE when the file still has the remembered modification time; else the
    // result of Load.
    BOOL IsUnchanged();

    int64_t GetRememberedTime() const { return m_modifiedTime; }

private:
    int64_t m_modifiedTime = 0;
};
