// _KRMImageEntry: the 1024-byte record of one image in the images database,
// and _KRMImageRecord, the copy handed to callers behind the base's 8-byte
// prefix. Every image operation passes these around (the to-store snapshot
// carries one per queued image), so their layout is fixed here byte for
// byte: little-endian, texts NUL-terminated, cut and zero-padded (read them
// with KRMFieldText: a corrupt slot may fill a field), dates OLE dates (0 for
// none), multi-valued attributes joined by "; ".
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct _KRMImageEntry {
    uint32_t reservedA;  // stored as passed; callers pass 0
    uint32_t reservedB;
    char studyInstanceUid[64];    // (0020,000D)
    char seriesInstanceUid[64];   // (0020,000E)
    char sopInstanceUid[64];      // (0008,0018): the key
    char sopClassUid[64];         // (0008,0016)
    char patientId[64];           // (0010,0020)
    char patientName[64];         // (0010,0010), in its "^" form
    double patientBirthDate;      // (0010,0030) with (0010,0032)
    char otherPatientIds[64];     // (0010,1000), all values
    char patientSex[16];          // (0010,0040)
    char accessionNumber[32];     // (0008,0050)
    char studyId[32];             // (0020,0010)
    char studyDescription[64];    // (0008,1030), all values
    char referringPhysician[64];  // (0008,0090)
    double studyDateTime;         // (0008,0020) with (0008,0030)
    char modality[16];            // (0008,0060)
    char seriesNumber[32];        // (0020,0011)
    char seriesDescription[64];   // (0008,103E), all values
    double seriesDateTime;        // (0008,0021) with (0008,0031)
    char bodyPartExamined[32];    // (0018,0015)
    uint64_t permanentTeeth;      // bytes 16-23 of the image's tooth selection
    uint64_t deciduousTeeth;      // bytes 32-39 of the image's tooth selection
    char instanceNumber[32];      // (0020,0013)
    char imageType[32];           // (0008,0008), all values
    double acquisitionDateTime;   // (0008,0022) with (0008,0032)
    double contentDateTime;       // (0008,0023) with (0008,0033)
    char acquisitionNumber[32];   // (0020,0012)
    char speciesDescription[32];
    char breedDescription[32];
};

struct _KRMImageRecord {
    int32_t recordNumber;  // slot of the entry, -1 for none
    uint32_t reserved;     // neither set nor read by the images database
    _KRMImageEntry entry;
};
#pragma pack(pop)

static_assert(sizeof(_KRMImageEntry) == 1024);
static_assert(sizeof(_KRMImageRecord) == 1032);
static_assert(offsetof(_KRMImageEntry, studyInstanceUid) == 8);
static_assert(offsetof(_KRMImageEntry, seriesInstanceUid) == 72);
static_assert(offsetof(_KRMImageEntry, sopInstanceUid) == 136);
static_assert(offsetof(_KRMImageEntry, sopClassUid) == 200);
static_assert(offsetof(_KRMImageEntry, patientId) == 264);
static_assert(offsetof(_KRMImageEntry, patientName) == 328);
static_assert(offsetof(_KRMImageEntry, patientBirthDate) == 392);
static_assert(offsetof(_KRMImageEntry, otherPatientIds) == 400);
static_assert(offsetof(_KRMImageEntry, patientSex) == 464);
static_assert(offsetof(_KRMImageEntry, accessionNumber) == 480);
static_assert(offsetof(_KRMImageEntry, studyId) == 512);
static_assert(offsetof(_KRMImageEntry, studyDescription) == 544);
static_assert(offsetof(_KRMImageEntry, referringPhysician) == 608);
static_assert(offsetof(_KRMImageEntry, studyDateTime) == 672);
static_assert(offsetof(_KRMImageEntry, modality) == 680);
static_assert(offsetof(_KRMImageEntry, seriesNumber) == 696);
static_assert(offsetof(_KRMImageEntry, seriesDescription) == 728);
static_assert(offsetof(_KRMImageEntry, seriesDateTime) == 792);
static_assert(offsetof(_KRMImageEntry, bodyPartExamined) == 800);
static_assert(offsetof(_KRMImageEntry, permanentTeeth) == 832);
static_assert(offsetof(_KRMImageEntry, deciduousTeeth) == 840);
static_assert(offsetof(_KRMImageEntry, instanceNumber) == 848);
static_assert(offsetof(_KRMImageEntry, imageType) == 880);
static_assert(offsetof(_KRMImageEntry, acquisitionDateTime) == 912);
static_assert(offsetof(_KRMImageEntry, contentDateTime) == 920);
static_assert(offsetof(_KRMImageEntry, acquisitionNumber) == 928);
static_assert(offsetof(_KRMImageEntry, speciesDescription) == 960);
static_assert(offsetof(_KRMImageEntry, breedDescription) == 992);
static_assert(offsetof(_KRMImageRecord, entry) == 8);
