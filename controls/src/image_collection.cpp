// The collection's entries, keys, selection and notifications.
#include "controls/image_collection.h"

#include <algorithm>

#include "imaging/image.h"
#include "utility/translator.h"
#include "utility_ui/window_class.h"

COCTRLPImageCollection::COCTRLPImageCollection()
{
    emptyText = OSPTranslate("<No Images>");
    // Until a setter replaces it, each event sends WM_USER with a wParam of 0 to the notify
    // window. Setting an event's message to 0 turns it off, as Notify skips that value.
    for (NotifyPair& pair : notifications)
        pair = NotifyPair{WM_USER, 0};
}

COCTRLPImageCollection::~COCTRLPImageCollection()
{
    // The timer and the drag image end before RemoveAll frees the entries, so neither is still
    // active while the entries go away.
    StopAnimation();
    EndOwnDragImage();
    RemoveAll();
}

BOOL COCTRLPImageCollection::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    // The class has to be registered before CreateEx can use its name. CS_DBLCLKS is needed for
    // Windows to send this window double-click messages at all.
    if (!OWPRegisterClass(kClassName, CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr))
        return FALSE;
    return CWnd::CreateEx(0, kClassName, "", style, rect, parent, id);
}

BOOL COCTRLPImageCollection::DestroyWindow()
{
    // Stops the timer while the window it was started for still exists.
    StopAnimation();
    return CWnd::DestroyWindow();
}

void COCTRLPImageCollection::Repaint()
{
    // The handle test lets the setters run before the window is created. FALSE leaves the
    // background unerased, which avoids a flash between erase and paint.
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPImageCollection::SetFrameColors(COLORREF normal, COLORREF shadow, COLORREF selected)
{
    frameColor = normal;
    frameShadowColor = shadow;
    selectedFrameColor = selected;
    Repaint();
}

void COCTRLPImageCollection::SetCaptionColors(COLORREF text, COLORREF band)
{
    captionColor = text;
    captionBandColor = band;
    Repaint();
}

void COCTRLPImageCollection::SetNoImageColors(COLORREF normal, COLORREF shadow, COLORREF selected)
{
    noImageColor = normal;
    noImageShadowColor = shadow;
    selectedNoImageColor = selected;
    Repaint();
}

void COCTRLPImageCollection::SetShowEmptyText(BOOL show)
{
    showEmptyText = show;
    Repaint();
}

void COCTRLPImageCollection::SetAnimationCycle(int milliseconds) { animationCycle = milliseconds; }

// Keeps the bare pointer without owning it. Notify calls through it, so the CWnd object must
// outlive its use here or be replaced by null first.
void COCTRLPImageCollection::SetNotifyWindow(CWnd* window) { notifyWindow = window; }

void COCTRLPImageCollection::SetSelectedNotify(UINT message, WPARAM wParam) { notifications[kSelected] = {message, wParam}; }

void COCTRLPImageCollection::SetUnselectedNotify(UINT message, WPARAM wParam)
{
    notifications[kUnselected] = {message, wParam};
}

void COCTRLPImageCollection::SetDoubleClickNotify(UINT message, WPARAM wParam)
{
    notifications[kDoubleClick] = {message, wParam};
}

void COCTRLPImageCollection::SetMovedNotify(UINT message, WPARAM wParam) { notifications[kMoved] = {message, wParam}; }

void COCTRLPImageCollection::SetCustomNotify(UINT message, WPARAM wParam) { notifications[kCustom] = {message, wParam}; }

void COCTRLPImageCollection::SetRightClickNotify(UINT message, WPARAM wParam)
{
    notifications[kRightClick] = {message, wParam};
}

void COCTRLPImageCollection::SetDroppedNotify(UINT message, WPARAM wParam)
{
    notifications[kDropped] = {message, wParam};
}

// Leaves the present selection alone: after a switch to single selection, several entries can stay
// selected until Select or ClearSelection clears them.
void COCTRLPImageCollection::SetMultipleSelection(BOOL multiple) { multipleSelection = multiple; }

void COCTRLPImageCollection::SetReducedCopies(BOOL use, int size)
{
    // Reduced copies that entries already hold keep their old size; the new size counts for copies
    // made later. No repaint is requested here.
    useReducedCopies = use;
    reducedSize = size;
}

void COCTRLPImageCollection::SetEmptyText(LPCTSTR text)
{
    emptyText = text ? text : "";
    Repaint();
}

void COCTRLPImageCollection::SetColumnsForRect(int left, int top, int right, int bottom, int columnCount)
{
    gridLayout.SetCellWidthForColumns(CRect(left, top, right, bottom), columnCount);
    // The cell width decides where the cells lie, so the old layout is marked stale before the
    // repaint. The other two width setters do the same.
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageCollection::SetColumnsForWindow(CWnd* window, int columnCount)
{
    gridLayout.SetCellWidthForWindow(window, columnCount);
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageCollection::SetCellWidth(int pixels)
{
    gridLayout.SetCellWidth(pixels);
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageCollection::SetDragCallbacks(OCTRLPCollectionDragCallback beginDrag,
                                              OCTRLPCollectionDragCallback dragMove, OCTRLPCollectionDropCallback drop,
                                              uintptr_t context)
{
    beginDragCallback = beginDrag;
    dragMoveCallback = dragMove;
    dropCallback = drop;
    dragContext = context;
}

void COCTRLPImageCollection::RemoveAll()
{
    StopAnimation();
    // A press or drag in progress must not keep pointing at a freed entry.
    pressedEntry = nullptr;
    pressedIndex = -1;
    rightPressedEntry = nullptr;
    rightPressedIndex = -1;
    // Destroys each entry, and its destructor deletes the images it owns. Pointers obtained
    // earlier from GetEntry or the lookup methods dangle from here on.
    entries.clear();
    layoutValid = FALSE;
    Repaint();
}

std::unique_ptr<COCTRLPImageCollectionEntry> COCTRLPImageCollection::MakeEntry(COIPImage* image,
                                                                               const std::vector<COIPImage*>* images,
                                                                               LPCTSTR caption, int32_t key1,
                                                                               int32_t key2, BOOL owns)
{
    // The callers pass either image or images and null for the other. The vector of pointers is
    // copied, not the images, so with owns FALSE the caller must keep the images alive while the
    // entry uses them. With owns TRUE the entry deletes them.
    auto entry = std::make_unique<COCTRLPImageCollectionEntry>();
    entry->owner = this;
    entry->image = image;
    if (images != nullptr)
        entry->sequence = *images;
    entry->caption = caption ? caption : "";
    entry->key1 = key1;
    entry->key2 = key2;
    entry->ownsImages = owns;
    return entry;
}

void COCTRLPImageCollection::Insert(int index, std::unique_ptr<COCTRLPImageCollectionEntry> entry, BOOL repaint)
{
    // An index out of range appends. With three entries, -1 and 7 both become 3, while 1 is kept
    // and moves the old entries 1 and 2 up by one, so indexes held by callers shift too.
    const int at = index < 0 || index > GetCount() ? GetCount() : index;
    entries.insert(entries.begin() + at, std::move(entry));
    layoutValid = FALSE;
    // A caller adding many entries can pass FALSE and repaint once at the end; the layout is
    // marked stale either way.
    if (repaint)
        Repaint();
}

void COCTRLPImageCollection::AddImages(const std::vector<COIPImage*>& images, LPCTSTR caption, int32_t key1,
                                       int32_t key2, BOOL owns, BOOL repaint)
{
    InsertImages(GetCount(), images, caption, key1, key2, owns, repaint);
}

void COCTRLPImageCollection::AddImage(COIPImage* image, LPCTSTR caption, int32_t key1, int32_t key2, BOOL owns,
                                      BOOL repaint)
{
    InsertImage(GetCount(), image, caption, key1, key2, owns, repaint);
}

void COCTRLPImageCollection::InsertImages(int index, const std::vector<COIPImage*>& images, LPCTSTR caption,
                                          int32_t key1, int32_t key2, BOOL owns, BOOL repaint)
{
    // An empty list adds no entry, so the count stays the same and a caller cannot assume that its
    // index now exists.
    if (images.empty())
        return;
    Insert(index, MakeEntry(nullptr, &images, caption, key1, key2, owns), repaint);
}

void COCTRLPImageCollection::InsertImage(int index, COIPImage* image, LPCTSTR caption, int32_t key1, int32_t key2,
                                         BOOL owns, BOOL repaint)
{
    // A null image is accepted, unlike an empty list in InsertImages: the entry then shows its "no
    // image" text until SetEntryImage gives it a picture.
    Insert(index, MakeEntry(image, nullptr, caption, key1, key2, owns), repaint);
}

void COCTRLPImageCollection::SetEntryImages(COCTRLPImageCollectionEntry* entry, const std::vector<COIPImage*>& images,
                                            BOOL owns, BOOL repaint)
{
    if (entry == nullptr || images.empty())
        return;
    // Must come before the new values are stored, because it frees the old images according to the
    // old ownsImages flag. It also clears the sequence vector, so images must not refer to the
    // entry's own sequence.
    entry->ReleaseImages();
    entry->sequence = images;
    entry->ownsImages = owns;
    if (repaint)
        Repaint();
}

void COCTRLPImageCollection::SetEntryImage(COCTRLPImageCollectionEntry* entry, COIPImage* image, BOOL owns,
                                           BOOL repaint)
{
    if (entry == nullptr)
        return;
    // Frees what the entry owned, a sequence included, before the new image goes in. The image
    // passed must therefore not be one the entry already owns; ReplaceImage allows that case. Null
    // leaves the entry without a picture.
    entry->ReleaseImages();
    entry->image = image;
    entry->ownsImages = owns;
    if (repaint)
        Repaint();
}

void COCTRLPImageCollection::ReplaceImage(COIPImage* oldImage, COIPImage* newImage, BOOL owns)
{
    COCTRLPImageCollectionEntry* entry = oldImage != nullptr ? GetEntryByImage(oldImage) : nullptr;
    if (entry == nullptr) {
        // No entry takes the new image, but with owns set the caller has already handed it over,
        // so it is deleted here to avoid a leak.
        if (owns)
            delete newImage;
        return;
    }
    // Replacing an image by itself must not delete it; then just the ownership flag changes.
    // Caption, keys and selection are kept in any case.
    if (entry->ownsImages && entry->image != newImage)
        delete entry->image;
    entry->image = newImage;
    entry->ownsImages = owns;
    // The copy was made from the old picture and would keep being drawn in its place. ChooseImage
    // makes a new one when needed.
    delete entry->reducedCopy;
    entry->reducedCopy = nullptr;
    Repaint();
}

COCTRLPImageCollectionEntry* COCTRLPImageCollection::GetEntry(int index) const
{
    // The lookups by image, by keys and by selection rely on this test: their finders return -1
    // for no match, which becomes null here.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return entries[static_cast<size_t>(index)].get();
}

int COCTRLPImageCollection::FindEntry(const COCTRLPImageCollectionEntry* entry) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == entry)
            return static_cast<int>(i);
    }
    return -1;
}

int COCTRLPImageCollection::FindImage(const COIPImage* image) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries that hold a sequence, or nothing, have a null image, so without the second test
        // a search for null would find one of them. Images inside a sequence are not searched.
        if (entries[i]->image == image && image != nullptr)
            return static_cast<int>(i);
    }
    return -1;
}

int COCTRLPImageCollection::FindKeys(int32_t key1, int32_t key2) const
{
    // Keys need not be unique. The lowest index wins here, whereas SelectByKeys marks all matches.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->key1 == key1 && entries[i]->key2 == key2)
            return static_cast<int>(i);
    }
    return -1;
}

COCTRLPImageCollectionEntry* COCTRLPImageCollection::GetEntryByImage(const COIPImage* image) const
{
    return GetEntry(FindImage(image));
}

COCTRLPImageCollectionEntry* COCTRLPImageCollection::GetEntryByKeys(int32_t key1, int32_t key2) const
{
    return GetEntry(FindKeys(key1, key2));
}

COCTRLPImageCollectionEntry* COCTRLPImageCollection::LookupEntry(int32_t key1, int32_t key2) const
{
    return GetEntryByKeys(key1, key2);
}

void COCTRLPImageCollection::GetKeysByImage(const COIPImage* image, int32_t default1, int32_t default2,
                                            int32_t* key1, int32_t* key2) const
{
    GetKeys(FindImage(image), default1, default2, key1, key2);
}

void COCTRLPImageCollection::GetKeys(int index, int32_t default1, int32_t default2, int32_t* key1,
                                     int32_t* key2) const
{
    const COCTRLPImageCollectionEntry* entry = GetEntry(index);
    // Either pointer may be null when the caller wants just one key. The defaults stand in when
    // index names no entry.
    if (key1 != nullptr)
        *key1 = entry ? entry->key1 : default1;
    if (key2 != nullptr)
        *key2 = entry ? entry->key2 : default2;
}

int COCTRLPImageCollection::GetFirstSelected() const
{
    // Goes by position, not by the time of selection: if entry 5 was picked before entry 2, the
    // result is 2.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->selected)
            return static_cast<int>(i);
    }
    return -1;
}

COCTRLPImageCollectionEntry* COCTRLPImageCollection::GetFirstSelectedEntry() const
{
    return GetEntry(GetFirstSelected());
}

void COCTRLPImageCollection::GetFirstSelectedKeys(int32_t* key1, int32_t* key2) const
{
    // With nothing selected both keys come back as 0, the same as for an entry whose keys are 0
    // and 0. Test GetFirstSelected for -1 to tell the two apart.
    GetKeys(GetFirstSelected(), 0, 0, key1, key2);
}

int COCTRLPImageCollection::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e->selected; }));
}

BOOL COCTRLPImageCollection::IsSelected(int index) const
{
    const COCTRLPImageCollectionEntry* entry = GetEntry(index);
    return entry != nullptr && entry->selected;
}

BOOL COCTRLPImageCollection::IsSelectedByKeys(int32_t key1, int32_t key2) const
{
    return IsSelected(FindKeys(key1, key2));
}

BOOL COCTRLPImageCollection::IsSelectedByImage(const COIPImage* image) const { return IsSelected(FindImage(image)); }

int COCTRLPImageCollection::SelectByKeys(int32_t key1, int32_t key2)
{
    int count = 0;
    // Adds to the selection, in single-selection mode too, and sends no notification and no
    // repaint. Call ClearSelection first to have just these entries selected. The count includes
    // matches that were selected before.
    for (const auto& entry : entries) {
        if (entry->key1 == key1 && entry->key2 == key2) {
            entry->selected = TRUE;
            ++count;
        }
    }
    return count;
}

void COCTRLPImageCollection::ClearSelection()
{
    for (const auto& entry : entries)
        entry->selected = FALSE;
    Repaint();
}

void COCTRLPImageCollection::Select(int index, BOOL notify)
{
    COCTRLPImageCollectionEntry* entry = GetEntry(index);
    if (multipleSelection) {
        if (entry != nullptr) {
            // Multiple selection toggles this one entry and leaves the others. The message sent
            // follows the new value, so choosing a selected entry reports it as unselected.
            entry->selected = !entry->selected;
            if (notify) {
                if (entry->selected)
                    NotifySelected(index);
                else
                    NotifyUnselected(index);
            }
        }
    } else if (entry != nullptr) {
        // Clears all entries, then sets one, so choosing the selected entry again keeps it
        // selected and notifies again. Entries that lose their selection send no unselected
        // message. An index out of range leaves the selection unchanged.
        ClearSelection();
        entry->selected = TRUE;
        if (notify)
            NotifySelected(index);
    }
    Repaint();
}

void COCTRLPImageCollection::SetDragInsideWindow(BOOL inside) { dragInsideWindow = inside; }

void COCTRLPImageCollection::AddDropWindow(HWND window) { dropTargets.Register(window); }

void COCTRLPImageCollection::RemoveAllDropWindows() { dropTargets.RemoveAll(); }

void COCTRLPImageCollection::Enable(BOOL enable)
{
    EnableWindow(enable);
    Repaint();
}

void COCTRLPImageCollection::Notify(Notification which, LPARAM lParam)
{
    const NotifyPair pair = notifications[which];
    // SendMessage returns after the receiver's handler has finished, so the handler can call back
    // into this collection while the caller is still at work.
    if (notifyWindow != nullptr && notifyWindow->GetSafeHwnd() && pair.message != 0)
        notifyWindow->SendMessage(pair.message, pair.wParam, lParam);
}

void COCTRLPImageCollection::NotifySelected(int index) { Notify(kSelected, index); }

void COCTRLPImageCollection::NotifyUnselected(int index) { Notify(kUnselected, index); }

void COCTRLPImageCollection::NotifyDoubleClick(int index) { Notify(kDoubleClick, index); }

void COCTRLPImageCollection::NotifyMoved(int sourceIndex, int targetIndex)
{
    // The message carries just the target in its lParam, so both indexes are stored before
    // sending, for the handler to find the source.
    lastMoveSource = sourceIndex;
    lastMoveTarget = targetIndex;
    Notify(kMoved, targetIndex);
}

void COCTRLPImageCollection::NotifyCustom(LPARAM value) { Notify(kCustom, value); }

void COCTRLPImageCollection::NotifyRightClick(int index) { Notify(kRightClick, index); }

void COCTRLPImageCollection::NotifyDropped(int index, HWND window)
{
    // Stored before the message goes out, because lParam holds the index and has no room for the
    // window.
    lastDropWindow = window;
    Notify(kDropped, index);
}

void COCTRLPImageCollection::StartAnimation()
{
    // Stopping first makes a running timer start again with the current interval. An interval of 0
    // or -5 becomes 1, as a negative value cast to UINT would be huge.
    animationTimer.Stop();
    if (GetSafeHwnd())
        animationTimer.Start(this, static_cast<UINT>(std::max(1, animationInterval)));
    // Set even without a window, so a later ResumeAnimation can start the timer once the window
    // exists.
    animationWasRunning = TRUE;
}

void COCTRLPImageCollection::StopAnimation()
{
    // Makes a later ResumeAnimation do nothing; PauseAnimation is the call that remembers a
    // running animation.
    animationWasRunning = FALSE;
    animationTimer.Stop();
}

void COCTRLPImageCollection::PauseAnimation()
{
    // Has to be read before Stop, after which the answer would be no. Pauses do not nest: a second
    // one finds the timer stopped and records that, so ResumeAnimation then starts nothing.
    animationWasRunning = animationTimer.IsRunning();
    animationTimer.Stop();
}

void COCTRLPImageCollection::ResumeAnimation()
{
    if (animationWasRunning && GetSafeHwnd())
        animationTimer.Start(this, static_cast<UINT>(std::max(1, animationInterval)));
}
