// The purge of forwarded images: deletes, after two confirmations when the
// operator asks for it, the database images that a storage server took and
// that wait in neither transfer queue. Images never forwarded (imports with
// queuing off, images from before forwarding, sites without a server) are
// never purged: the forwarding run notes each image a server took in
// "KRMForwardedImages.TXT" of the main database folder, one SOP Instance UID
// a line, appended and flushed, so the marks survive a crash.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "import_export_interface/forwarded_image_purge_list.h"

namespace qm::import_export {

inline constexpr const char* kForwardedMarksFileName = "KRMForwardedImages.TXT";

class ForwardedImagePurgeList final : public CForwardedImagePurgeList {
public:
    BOOL PurgeForwardedImages(BOOL automatic) override;
    void SetDeferred(BOOL deferred) override;
    BOOL HasPending() override;
    BOOL FlushPending(BOOL deferred) override;
    void NoteForwarded(const char* sopInstanceUid) override;

    // Deletes the pending images in order; each one deleted leaves the list.
    void DeletePending(unsigned long* total, unsigned long* deleted);
    std::vector<std::string> Pending() const { return m_pending; }
    BOOL IsDeferred() const { return m_deferred; }
    // The marks as the file holds them now.
    std::set<std::string> ForwardedMarks();

private:
    std::vector<std::string> m_pending;
    BOOL m_deferred = FALSE;
    // The forwarding thread appends while the user-interface thread rewrites.
    std::mutex m_marksMutex;
};

// The program's one list, installed by InstallImportExport.
ForwardedImagePurgeList& TheForwardedImagePurgeList();

}  // namespace qm::import_export
