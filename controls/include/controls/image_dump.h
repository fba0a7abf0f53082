// The tray of images not yet placed (the print layout dialogs keep one): a
// collection that hides entries and shows them again, and whose drags move
// over the whole screen and end in the owner's drop callback. It never
// reorders entries by dragging and never sends the dropped notification.
// Hidden entries stay the dump's and are destroyed with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/image_collection.h"

// Screen coordinates of the release.
using OCTRLPDumpDropCallback = void (*)(int screenX, int screenY, COCTRLPImageCollectionEntry* entry,
                                        uintptr_t context);

class COCTRLPImageDump : public COCTRLPImageCollection {
public:
    COCTRLPImageDump();
    ~COCTRLPImageDump() override;

    void RemoveAll() override;
    void Enable(BOOL enable) override;
    BOOL DestroyWindow() override;
    virtual int FindHiddenEntry(const COCTRLPImageCollectionEntry* entry) const;
    virtual COCTRLPImageCollectionEntry* GetHiddenEntryByImage(const COIPImage* image) const;

    // Kept only when the callback is not null.
    void SetDropCallback(OCTRLPDumpDropCallback callback, uintptr_t context);
    BOOL ContainsImage(const COIPImage* image) const;
    // A shown entry leaves the shown list for the hidden ones; the reverse
    // appends a hidden entry to the shown list.
    void HideEntry(COCTRLPImageCollectionEntry* entry);
    void HideImage(const COIPImage* image);
    void ShowEntry(COCTRLPImageCollectionEntry* entry);
    void ShowImage(const COIPImage* image);
    int GetHiddenCount() const { return static_cast<int>(hiddenEntries.size()); }

    std::unique_ptr<COSPImageList> dumpDragImage;
    OCTRLPDumpDropCallback dumpDropCallback = nullptr;
    uintptr_t dumpDropContext = 0;
    std::vector<std::unique_ptr<COCTRLPImageCollectionEntry>> hiddenEntries;

private:
    static void BeginDrag(int x, int y, COCTRLPImageCollectionEntry* pressed, uintptr_t context);
    static void MoveDrag(int x, int y, COCTRLPImageCollectionEntry* pressed, uintptr_t context);
    static void Drop(int x, int y, COCTRLPImageCollectionEntry* pressed, COCTRLPImageCollectionEntry* target,
                     uintptr_t context);
    void EndDumpDrag();
};
