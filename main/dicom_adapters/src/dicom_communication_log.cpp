/*
 * Gives all callers one shared log, built on the first call.
 */
#include "dicom_adapters/dicom_communication_log.h"

CKoDicomLogging& theDicomCommunicationLog()
{
    static CKoDicomLogging log;
    return log;
}
