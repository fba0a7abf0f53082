// The device mode of a print queue's defaults.
#pragma once

#include "printing/printer_device_mode.h"

class QPrinter;
class QPrinterInfo;

namespace qm::printing {

OPPDeviceMode DefaultDeviceMode(const QPrinterInfo& info);

}  // namespace qm::printing
