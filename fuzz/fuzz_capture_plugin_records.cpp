// libFuzzer target for the records plug-ins hand the host: the input is cut
// into worklist entries (1592 bytes), patient entries (288 bytes) and one
// barcode record (1328 bytes) as a plug-in could fill them, texts with or
// without terminators; the host chains them and reads them. Every text the
// host takes stays within its field's room.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture/bcdll_manager.h"
#include "capture/epldll_manager.h"
#include "capture/plugin_texts.h"
#include "capture/wkldll_object.h"
#include "capture/worklist_entry_dataset.h"
#include "databases/patients_database.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/known_folders.h"

namespace {

template <class Record>
Record* TakeRecord(const uint8_t*& data, size_t& size)
{
    auto* record = new Record;
    std::memset(record, 0, sizeof(Record));
    const size_t bytes = size < sizeof(Record) ? size : sizeof(Record);
    std::memcpy(record, data, bytes);
    data += bytes;
    size -= bytes;
    record->next = nullptr;  // the chain is the host's to follow, not the input's
    return record;
}

void Check(bool condition)
{
    if (!condition)
        abort();
}

}  // namespace

// A data root of its own, so that nothing the host reads or writes is the
// machine's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/qm-fuzz-plugin-records-XXXXXX";
    if (const char* root = mkdtemp(pattern))
        setenv(qm::platform::kDataRootVariable, root, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned kinds = data[0];
    ++data;
    --size;
    // Up to three worklist entries, chained as an import returns them.
    WKLDLLImportResult worklist{};
    WKLDLLWorklistEntry** tail = &worklist.first;
    for (unsigned i = 0; i < (kinds & 3) && size > 0; ++i) {
        *tail = TakeRecord<WKLDLLWorklistEntry>(data, size);
        tail = &(*tail)->next;
        ++worklist.count;
    }
    for (const WKLDLLWorklistEntry* entry = worklist.first; entry; entry = entry->next) {
        const Ko::Dicom::Dataset dataset = qm::capture::ConvertWorklistEntryToDataset(*entry);
        if (!dataset)
            continue;
        Check(GetDicomString(dataset, 0x00100020).GetLength() <= 64);
        Check(GetDicomString(dataset, 0x00401001).GetLength() <= 192);
        Check(!GetDicomString(dataset, 0x0020000D).IsEmpty());
    }
    qm::capture::ReleaseWorklistEntries(worklist.first);

    EPLDLLPatientEntry* patients = nullptr;
    EPLDLLPatientEntry** patientTail = &patients;
    for (unsigned i = 0; i < ((kinds >> 2) & 3) && size > 0; ++i) {
        *patientTail = TakeRecord<EPLDLLPatientEntry>(data, size);
        patientTail = &(*patientTail)->next;
    }
    for (const EPLDLLPatientEntry* entry = patients; entry; entry = entry->next) {
        _KRMPatientEntry record;
        qm::capture::ConvertPatientListEntry(*entry, record);
        Check(std::memchr(record.patientId, 0, sizeof(record.patientId)) != nullptr);
        Check(std::memchr(record.patientName, 0, sizeof(record.patientName)) != nullptr);
        Check(std::memchr(record.sex, 0, sizeof(record.sex)) != nullptr);
    }
    qm::capture::ReleasePatientEntries(patients);

    BCDLLScannedData scanned{};
    std::memcpy(&scanned, data, size < sizeof(scanned) ? size : sizeof(scanned));
    tagBCScannedPerson person;
    qm::capture::ReadScannedPerson(scanned, person);
    Check(person.primaryId.GetLength() <= 256 && person.lastName.GetLength() <= 256);
    return 0;
}
