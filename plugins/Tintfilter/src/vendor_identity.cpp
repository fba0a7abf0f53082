#include "tintfilter/vendor_identity.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/ini_file.h"

namespace tintfilter {

namespace {

CString Read(const char* section, const char* key, const char* path)
{
    char buffer[512] = {};
    GetPrivateProfileString(section, key, "", buffer, sizeof buffer, path);
    CString text(buffer);
    text.Trim();
    return text;
}

// Only a whole decimal number in int's range; anything else is 0.
int ReadNumber(const char* section, const char* key, const char* path)
{
    const CString text = Read(section, key, path);
    if (text.IsEmpty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

}  // namespace

VendorIdentity ReadVendorIdentity(const char* iniPath)
{
    VendorIdentity id;
    if (!iniPath || !*iniPath)
        return id;
    id.applicationName = Read("Application", "Name", iniPath);
    id.applicationNumber = ReadNumber("Application", "Number", iniPath);
    id.manufacturer = Read("Device", "Manufacturer", iniPath);
    id.model = Read("Device", "Model", iniPath);
    id.serial = Read("Device", "Serial", iniPath);
    id.sdkName = Read("SDK", "Name", iniPath);
    id.sdkVersion = Read("SDK", "Version", iniPath);
    id.transferCurve = Read("Image", "TransferCurve", iniPath);
    return id;
}

}  // namespace tintfilter
