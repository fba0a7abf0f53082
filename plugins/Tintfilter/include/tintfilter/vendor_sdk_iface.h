// The binding of the vendor's VIS SDK: finds "VIS_SDK.dll", loads it by the
// full path found (never by plain name, and without touching the
// environment), binds its 13 entry points, initialises it with a window for
// its notifications, and hands it images as its own record to filter.
// One per plug-in; failures leave their text in the last error.
#pragma once

#include <functional>

#include "platform/afx.h"
#include "platform/global_memory.h"
#include "tintfilter/vendor_identity.h"
#include "tintfilter/vis_sdk.h"

struct HWND__;

namespace tintfilter {

struct FilterSettings {
    int panoLevel = 1;
    bool panoSharpen = true;
    bool panoAccentuate = true;
    int ioLevel = 0;
    bool ioSharpen = true;
    int cephLevel = 8;
};

class CVendorSdkIFACE {
public:
    CVendorSdkIFACE() = default;
    virtual ~CVendorSdkIFACE();
    CVendorSdkIFACE(const CVendorSdkIFACE&) = delete;
    CVendorSdkIFACE& operator=(const CVendorSdkIFACE&) = delete;

    // Finds, loads and binds the SDK; TRUE when it is loaded (missing entry
    // points are named in one warning box). A failed search or load is
    // tried again at the next call.
    BOOL Load();
    // Load, then VIS_LoadLibrary once with the window (until Reset).
    BOOL Initialise(HWND__* notifyWindow, void* resourceModule);
    void Reset() { m_initialised = false; }
    // A new DIB the caller owns, or null.
    HGLOBAL Apply(HGLOBAL dib, const char* kind, bool stamp, const FilterSettings& settings);
    void Unload();

    BOOL IsLoaded() const { return m_library != nullptr; }
    BOOL IsInitialised() const { return m_initialised; }
    const CString& GetSdkPath() const { return m_sdkPath; }
    const VendorIdentity& GetIdentity() const { return m_identity; }

    // Entry points filled in by hand (the fuzz targets stand in for an SDK
    // this way); the identity texts too.
    void SetEntryPoint(VisEntry entry, FARPROC function) { m_entries[entry] = function; }
    void SetIdentity(const VendorIdentity& identity) { m_identity = identity; }

    // The SDK's image record for the DIB, with the fields this binding
    // writes; null with the reason in the last error.
    void* ConvertToSvisImage(HGLOBAL dib, const char* kind);
    HGLOBAL Filter(void** image, const char* kind, bool stamp, const FilterSettings& settings);

private:
    template <typename Proc>
    Proc Entry(VisEntry entry) const
    {
        return reinterpret_cast<Proc>(m_entries[entry]);
    }
    void* ConvertFrom8Bit(HGLOBAL dib);

    HMODULE m_library = nullptr;
    FARPROC m_entries[kVisEntryCount] = {};
    bool m_initialised = false;
    CString m_sdkPath;
    VendorIdentity m_identity;
};

// 1 for intraoral, 3 for "PX", 6 for "DX" and "DXPA" (any case).
int SvisKindCode(const char* kind);

}  // namespace tintfilter
