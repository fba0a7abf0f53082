// The device mode and Qt's printer: defaults from a print queue, a device
// mode put on a QPrinter, and a QPrinter's settings read back.
#pragma once

#include "printing/printer_device_mode.h"

class QPrinter;
class QPrinterInfo;

namespace qm::printing {

OPPDeviceMode DefaultDeviceMode(const QPrinterInfo& info);
void ApplyDeviceMode(QPrinter& printer, const OPPDeviceMode& mode);
OPPDeviceMode DeviceModeOf(const QPrinter& printer);

}  // namespace qm::printing
