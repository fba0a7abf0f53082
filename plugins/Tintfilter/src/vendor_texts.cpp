#include "tintfilter/vendor_texts.h"

#include <iterator>

namespace tintfilter {

namespace {

const char* const kLibraryTexts[] = {
    "VisLib0.dll loadLibrary has failed. ", "VisLib1.dll loadLibrary has failed.",
    "VisLib2.dll loadLibrary has failed.",  "VisLib3.dll loadLibrary has failed.",
    "VisLib4.dll loadLibrary has failed.",  "VisLib5.dll LoadLibrary has failed.",
    "VisLib6.dll LoadLibrary has failed",   "VisLib7.dll LoadLibrary has failed",
};

const char* const kErrorTexts[] = {
    "",
    "sensor timer ready to function again.",
    "Impossible to read the sensor EEPROM.",
    "Error in the use of the sensor timer.",
    "Masking error.",
    "Inconsistency in the dialog.",
    "Format error.",
    "Error Key",
    "Problem of memory allocation during acquisition.",
    "Incompatibility between the driver and the sensor board\u2019s firmware.",
    "Acquisition Time-out.",
    "Unplugged board.",
    "Plugged-in board.",
    "Error in the isochronous transmission on USB bus.",
    "",
    "",
    "Empty image is not received",
    "There is a problem with the link between the PC and the sensor. The sensor must be disconnected and "
    "re-connected. This error occurs after a non-recorevable error on the USB bus.",
    "the sensor is connected on a USB 1.1 port.",
    "Error when user makes a 2nd acquisition while first one is still ongoing",
    "Timer adapter is not responding",
    "There is a problem with the link between the PC and the sensor. The sensor must be disconnected and "
    "re-connected. This error is sent after the USB port was reset.",
    "The computer\u2019s USB stack is blocked. The computer needs to be rebooted.",
    "A driver internal error was detected. The computer needs to be rebooted.",
    "The IOFilter has detected an error and will not be able to work",
    "The acquisition library is not able to address the low level driver",
    "",
    "Start sensor initialization",
    "Error in the use of the sensor timer (for sensor generation 6: doesn't behave the same way as generation 5).",
    "End sensor initialization",
};

}  // namespace

const char* VendorLibraryText(uintptr_t index)
{
    return index < std::size(kLibraryTexts) ? kLibraryTexts[index] : "An unknown vendor library could not be loaded.";
}

bool VendorLibraryFailureCounts(uintptr_t index)
{
    return index == 5 || index == 6 || index >= 9;
}

const char* VendorErrorText(uintptr_t code)
{
    return code < std::size(kErrorTexts) ? kErrorTexts[code] : "";
}

}  // namespace tintfilter
