#include "shell/program_globals.h"

#include "controls/teeth_definition.h"
#include "dicom_adapters/dicom_logging.h"
#include "utility/temp_files.h"

COSPTeethDefinition& theTeethDefinition()
{
    static COSPTeethDefinition definition;
    return definition;
}

CKoDicomLogging& theDicomCommunicationLog()
{
    static CKoDicomLogging log;
    return log;
}

COSPTempFileTracker& theTempFileTracker()
{
    static COSPTempFileTracker tracker;
    return tracker;
}
