// Objects of the program that the start-up sequence loads and that no lower
// library owns: the teeth definitions of the tooth charts and the tracker of
// the program's temporary files. The DICOM communication log, which the
// start-up opens, belongs to the DICOM adapters, so that the DICOM client
// writes into it too.
#pragma once

#include "dicom_adapters/dicom_communication_log.h"

class COSPTeethDefinition;
class COSPTempFileTracker;

COSPTeethDefinition& theTeethDefinition();
COSPTempFileTracker& theTempFileTracker();
