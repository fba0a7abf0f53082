// The barcode reader plug-in interface ("*.BCDLL"): a library that
// recognises the text a badge or card scanner types and decodes it into
// identity fields. The host hands it nothing else. Texts in the record are
// terminated within their room; the host reads none beyond it.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct BCDLLScannedData {
    uint32_t size;  // 1328, set by the host, which zeroes the rest first
    char otherId[256];
    char primaryId[256];
    char firstName[256];
    char lastName[256];
    char reserved[260];  // not read by the host
    double birthDate;  // OLE date, 0 = none
    char sex[32];  // "F", "M", "O" or empty
};
#pragma pack(pop)

static_assert(offsetof(BCDLLScannedData, otherId) == 4);
static_assert(offsetof(BCDLLScannedData, primaryId) == 260);
static_assert(offsetof(BCDLLScannedData, firstName) == 516);
static_assert(offsetof(BCDLLScannedData, lastName) == 772);
static_assert(offsetof(BCDLLScannedData, reserved) == 1028);
static_assert(offsetof(BCDLLScannedData, birthDate) == 1288);
static_assert(offsetof(BCDLLScannedData, sex) == 1296);
static_assert(sizeof(BCDLLScannedData) == 1328);

extern "C" {
// Non-zero when the whole text of the field is data this plug-in decodes.
int BCDLL_IsBarcodeScannedData(const char* text);
// Non-zero when the record was filled.
int BCDLL_GetData(const char* text, BCDLLScannedData* record);
int BCDLL_GetDescription(char* buffer, int size);
}

using BCDLLIsScannedDataProc = int (*)(const char*);
using BCDLLGetDataProc = int (*)(const char*, BCDLLScannedData*);
using BCDLLTextProc = int (*)(char*, int);
