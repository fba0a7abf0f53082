/*
 * Gives the image collection a drag image that follows the pointer over the whole screen, and
 * reports drops in screen coordinates to a callback set by the owner. Dragging comes in through
 * static callbacks registered with the base class, which find their object through the context
 * value. Entries can also be hidden: their ownership moves from the shown list to a second list
 * and back, so an entry pointer stays valid throughout.
 */
#include "controls/image_dump.h"

#include "imaging/image.h"

COCTRLPImageDump::COCTRLPImageDump()
{
    // With a drop callback set, the base class's OnLButtonUp takes its callback branch at the end
    // of a drag. Its own code for drop windows and for reordering entries is therefore not
    // reached.
    SetDragCallbacks(BeginDrag, MoveDrag, Drop, reinterpret_cast<uintptr_t>(this));
}

COCTRLPImageDump::~COCTRLPImageDump()
{
    EndDumpDrag();
    RemoveAll();
}

void COCTRLPImageDump::RemoveAll()
{
    COCTRLPImageCollection::RemoveAll();
    hiddenEntries.clear();
}

void COCTRLPImageDump::Enable(BOOL enable) { COCTRLPImageCollection::Enable(enable); }

BOOL COCTRLPImageDump::DestroyWindow()
{
    EndDumpDrag();
    return COCTRLPImageCollection::DestroyWindow();
}

int COCTRLPImageDump::FindHiddenEntry(const COCTRLPImageCollectionEntry* entry) const
{
    for (size_t i = 0; i < hiddenEntries.size(); ++i) {
        if (hiddenEntries[i].get() == entry)
            return static_cast<int>(i);
    }
    return -1;
}

COCTRLPImageCollectionEntry* COCTRLPImageDump::GetHiddenEntryByImage(const COIPImage* image) const
{
    // A null image finds nothing, even if a hidden entry has no image.
    for (const auto& entry : hiddenEntries) {
        if (image != nullptr && entry->image == image)
            return entry.get();
    }
    return nullptr;
}

void COCTRLPImageDump::SetDropCallback(OCTRLPDumpDropCallback callback, uintptr_t context)
{
    // A null callback is ignored and leaves the earlier callback and context in place.
    if (callback == nullptr)
        return;
    dumpDropCallback = callback;
    dumpDropContext = context;
}

BOOL COCTRLPImageDump::ContainsImage(const COIPImage* image) const { return FindImage(image) != -1; }

void COCTRLPImageDump::HideEntry(COCTRLPImageCollectionEntry* entry)
{
    const int index = FindEntry(entry);
    if (index < 0)
        return;
    // A press on the entry must not outlive its place in the shown list.
    if (pressedEntry == entry) {
        pressedEntry = nullptr;
        pressedIndex = -1;
    }
    if (rightPressedEntry == entry) {
        rightPressedEntry = nullptr;
        rightPressedIndex = -1;
    }
    // The move leaves an empty pointer in the shown list, which the erase must remove before the
    // next layout or paint walks over it.
    hiddenEntries.push_back(std::move(entries[static_cast<size_t>(index)]));
    entries.erase(entries.begin() + index);
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageDump::HideImage(const COIPImage* image) { HideEntry(GetEntryByImage(image)); }

// The entry returns at the end of the list, not at its old place: hiding B in A B C and showing it
// again gives A C B.
void COCTRLPImageDump::ShowEntry(COCTRLPImageCollectionEntry* entry)
{
    const int index = FindHiddenEntry(entry);
    if (index < 0)
        return;
    entries.push_back(std::move(hiddenEntries[static_cast<size_t>(index)]));
    hiddenEntries.erase(hiddenEntries.begin() + index);
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageDump::ShowImage(const COIPImage* image) { ShowEntry(GetHiddenEntryByImage(image)); }

void COCTRLPImageDump::BeginDrag(int x, int y, COCTRLPImageCollectionEntry* pressed, uintptr_t context)
{
    auto* dump = reinterpret_cast<COCTRLPImageDump*>(context);
    if (pressed == nullptr)
        return;
    CPoint screen(x, y);
    dump->ClientToScreen(&screen);
    // A drag image left from an earlier drag must be ended before the next one begins.
    dump->EndDumpDrag();
    CPoint hotSpot;
    dump->dumpDragImage.reset(pressed->CreateDragImage(&hotSpot));
    if (!dump->dumpDragImage)
        return;
    if (!dump->dumpDragImage->BeginDrag(0, hotSpot)) {
        dump->dumpDragImage.reset();
        return;
    }
    // A null window stands for the whole screen, which is why the points here and in MoveDrag are
    // converted to screen coordinates.
    COSPImageList::DragEnter(nullptr, screen);
}

void COCTRLPImageDump::MoveDrag(int x, int y, COCTRLPImageCollectionEntry* pressed, uintptr_t context)
{
    auto* dump = reinterpret_cast<COCTRLPImageDump*>(context);
    if (pressed == nullptr || !dump->dumpDragImage)
        return;
    CPoint screen(x, y);
    dump->ClientToScreen(&screen);
    COSPImageList::DragMove(screen);
}

void COCTRLPImageDump::EndDumpDrag()
{
    if (!dumpDragImage)
        return;
    COSPImageList::DragLeave(nullptr);
    COSPImageList::EndDrag();
    dumpDragImage.reset();
}

// The drag image is taken down before the owner's callback runs, so it is gone from the screen
// whatever the callback shows. The entry under the pointer is ignored, and the drop is reported
// even if no drag image could be made.
void COCTRLPImageDump::Drop(int x, int y, COCTRLPImageCollectionEntry* pressed, COCTRLPImageCollectionEntry*,
                            uintptr_t context)
{
    auto* dump = reinterpret_cast<COCTRLPImageDump*>(context);
    if (pressed == nullptr)
        return;
    dump->EndDumpDrag();
    if (dump->dumpDropCallback == nullptr)
        return;
    CPoint screen(x, y);
    dump->ClientToScreen(&screen);
    dump->dumpDropCallback(screen.x, screen.y, pressed, dump->dumpDropContext);
}
