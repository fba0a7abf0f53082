// CKRMDatabaseDoctors: the referring doctors the operator picks from, one
// 1480-byte record per doctor, found by reading the records in slot order
// (no key index). The doctor list dialogs edit it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "databases/database_file.h"
#include "platform/afx.h"

class CWnd;

#pragma pack(push, 1)
struct _KRMDoctorEntry {
    BYTE reserved[8];  // copied from the given entry on add and update
    char doctorId[64];
    char name[128];  // DICOM person-name form: "last^first"
    char address[128];
    char phone[64];
    char email[64];
    BYTE reserved2[1024];
};

struct _KRMDoctorRecord {
    int32_t recordNumber;
    uint32_t reserved;
    _KRMDoctorEntry entry;
};
#pragma pack(pop)
static_assert(sizeof(_KRMDoctorEntry) == 1480);
static_assert(offsetof(_KRMDoctorEntry, doctorId) == 8);
static_assert(offsetof(_KRMDoctorEntry, name) == 72);
static_assert(offsetof(_KRMDoctorEntry, address) == 200);
static_assert(offsetof(_KRMDoctorEntry, phone) == 328);
static_assert(offsetof(_KRMDoctorEntry, email) == 392);
static_assert(offsetof(_KRMDoctorEntry, reserved2) == 456);
static_assert(sizeof(_KRMDoctorRecord) == 1488);

class CKRMDatabaseDoctors : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 1480;
    static constexpr const char* kFileName = "KRMDatabaseDoctors.KRMDB";

    static CString GetDatabasePath();
    BOOL Open();
    BOOL OpenPath(const char* path);

    // The first record whose ID equals the given one ignoring case, or -1.
    LONG FindDoctor(const char* doctorId, _KRMDoctorRecord* record = nullptr);
    BOOL AddOrUpdateDoctor(const _KRMDoctorEntry* entry);
    // Refuses (writing nothing) when the stored ID differs, even in case.
    BOOL UpdateDoctor(LONG recordNumber, const _KRMDoctorEntry* entry);
    BOOL DeleteDoctor(LONG recordNumber);
    int GetDoctorNames(CStringArray& names);
    // Shows the doctor list modally once the "Doctor List" permission is
    // granted; whether it was shown.
    BOOL ShowDoctorList(CWnd* parent = nullptr);
};

// The program's doctors.
extern CKRMDatabaseDoctors theDoctorsDatabase;
