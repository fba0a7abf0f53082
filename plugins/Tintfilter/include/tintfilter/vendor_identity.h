// What the binding tells the vendor SDK about this installation: the
// application name and number for VIS_LoadLibrary and the device, SDK and
// transfer-curve texts written into every image record. They are the
// vendor's values, so they come from "VendorSDK.INI" beside the SDK found
// and never from this program; a missing one is empty (the number 0).
#pragma once

#include "platform/afx.h"

namespace tintfilter {

inline constexpr const char* kVendorIniFileName = "VendorSDK.INI";

struct VendorIdentity {
    CString applicationName;
    int applicationNumber = 0;
    CString manufacturer;
    CString model;
    CString serial;
    CString sdkName;
    CString sdkVersion;
    CString transferCurve;
};

// [Application] Name, Number; [Device] Manufacturer, Model, Serial;
// [SDK] Name, Version; [Image] TransferCurve.
VendorIdentity ReadVendorIdentity(const char* iniPath);

}  // namespace tintfilter
