// The barcode extensions as the databases see them: text read by a badge
// scanner in, the person's ID numbers and name out. The barcode subsystem
// installs its manager at start-up; while none is installed nothing is
// recognised and scanned text stays as it was typed.
#pragma once

#include "platform/afx.h"
#include "platform/ole_date_time.h"

struct tagBCScannedPerson {
    CString primaryId;
    CString otherId;
    CString firstName;
    CString lastName;
    DATE birthDate = 0;  // OLE date, 0 for none
    CString sex;
};

class IBCDLLManager {
public:
    virtual ~IBCDLLManager() = default;
    // TRUE when an extension recognises the text as its scanned data and
    // decoded it.
    virtual BOOL FindScannerForData(const char* text, tagBCScannedPerson& person) = 0;
};

// The installed manager (not owned), or null.
void KRMInstallBCDLLManager(IBCDLLManager* manager);
IBCDLLManager* KRMGetBCDLLManager();
