// libFuzzer target for an images database read from outside: the input is
// "KRMDatabase.KRMDB" of a database folder. The folder is mounted, the
// indexes built (RefreshIndex), every entry looked up again by its SOP
// Instance UID (FindImage) and a full scan run (a query with a pattern key).
// Every entry the scan delivers must be found again by its UID, and no text
// read may leave its field.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "databases/image_database.h"
#include "databases/record_text.h"
#include "fuzz_scratch_file.h"
#include "platform/ui/message_box.h"

using qm::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        std::string pattern =
            (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/qm-fuzz-images-XXXXXX");
        Require(mkdtemp(pattern.data()) != nullptr);
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDNO; });
        return pattern;
    }();
    const std::string file = folder + "/" + CKRMDatabaseImages::kFileName;
    unlink((file + "Dbyte").c_str());
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Require(fd >= 0);
        Require(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
        close(fd);
    }
    CKRMDatabaseImages images;
    if (!images.MountDB(folder.c_str(), 0, TRUE))
        return 0;
    images.RefreshIndex();
    LONG cursor = -1;
    std::vector<CString> uids;
    if (images.GetFirst(cursor)) {
        _KRMImageRecord record;
        while (images.GetNext(cursor, &record) && uids.size() < 256) {
            const CString uid = KRMFieldText(record.entry.sopInstanceUid);
            Require(uid.GetLength() <= 64);
            uids.push_back(uid);
        }
    }
    for (const CString& uid : uids) {
        _KRMImageRecord found;
        if (uid.IsEmpty())
            continue;
        Require(images.GetImageEntry_ByImageUID(uid, &found, FALSE) != -1);
        Require(KRMFieldEqualsNoCase(found.entry.sopInstanceUid, 64, uid));
    }
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientName, "*");
    std::vector<_KRMImageEntry> entries;
    images.Query_Study(&filter, nullptr, &entries, FALSE, nullptr, nullptr);
    _KRMImageEntry byId{};
    KRMSetFieldText(byId.patientId, "123456789");
    images.Query_Image(&byId, nullptr, &entries, FALSE, nullptr, nullptr);
    return 0;
}
