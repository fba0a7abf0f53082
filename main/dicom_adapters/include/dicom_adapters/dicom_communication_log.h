// The program's DICOM communication log ("<configuration>_DICOM.LOG" in the
// logs folder): one object, opened by start-up and by a changed
// configuration when "Log DICOM communications" is on, closed otherwise.
// Every exchange with a DICOM peer writes into it; runs that keep a log of
// their own (the forward log) also record here what they sent.
#pragma once

#include "dicom_adapters/dicom_logging.h"

CKoDicomLogging& theDicomCommunicationLog();
