// CIADLLEntry: one image-algorithm plug-in file. It loads on first use,
// binds the exports by name (a missing one is an unsupported feature),
// reports a file that cannot be loaded once, and applies the plug-in to an
// image through a packed DIB whose result is checked before it is used.
#pragma once

#include <cstdint>

#include "capture/extension_library.h"
#include "capture_sdk/iadll.h"
#include "platform/afx.h"
#include "platform/dynamic_library.h"

class CBitmap;
class COIPImage;
struct tagImageAttributes;

class CIADLLEntry {
public:
    // The exports in binding order.
    enum Export {
        kGetName,
        kGetDescription,
        kGetErrorMessage,
        kSetMainWindow,
        kSetTranslateCallback,
        kSetStorageDirectory,
        kApplyToImage,
        kApplyToImageEx,
        kApplyToStamp,
        kApplyToImageWithFilename,
        kApplyToImageWithFilenameEx,
        kApplyToStampWithFilename,
        kGetGUID,
        kOptions,
        kExportCount
    };

    explicit CIADLLEntry(const char* path) : m_library(path) {}
    CIADLLEntry(const CIADLLEntry&) = delete;
    CIADLLEntry& operator=(const CIADLLEntry&) = delete;
    virtual ~CIADLLEntry() { Unmount(); }

    BOOL Mount();
    void Unmount();
    void BindExports();

    // The plug-in's name, else the file's base name.
    CString GetName();
    CString GetDescription();
    // "An unknown error was encountered" when the plug-in cannot tell.
    CString GetErrorMessage();
    // 0 when the plug-in cannot be loaded or has no key.
    uint64_t GetGUID();
    int ShowOptions();
    // The plug-in's icon on the colour, else the built-in extension picture.
    CBitmap* GetBitmap(COLORREF background);
    // A new image, or null (after a warning) when the plug-in fails.
    COIPImage* ApplyToImage(BOOL stamp, const COIPImage* image, const char* fileName,
                            const tagImageAttributes* record, OSPPositionCallback progress);

    const CString& GetPath() const { return m_library.GetPath(); }
    BOOL IsMounted() const { return m_library.IsLoaded(); }
    // As bound by the mounts so far.
    bool HasExport(Export which) const { return m_exports[which] != nullptr; }

private:
    CString GetText(Export which, const char* fallback);
    template <class Proc>
    Proc Bound(Export which) const
    {
        return reinterpret_cast<Proc>(m_exports[which]);
    }

    // Refuses files others could have written; warns once per file.
    qm::capture::CExtensionLibrary m_library;
    const CString& m_path = m_library.GetPath();
    FARPROC m_exports[kExportCount] = {};
};
