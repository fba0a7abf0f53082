/*
 * Keeps two stacks of undoable steps for an image and its labels, newest at the front, and replays
 * them in either direction. The Add functions push an entry holding whatever is needed to go back:
 * a replaced image, removed labels, saved label records or a former list position. Apply takes the
 * front entry of one stack, exchanges its content with the live state and pushes the same entry on
 * the other stack, so one object serves both undo and redo. Labels that stay in the manager are
 * remembered by serial and looked up again at replay, while labels taken out are held by pointer
 * and belong to the entry.
 */
#include "annotations/undo_redo.h"

#include <algorithm>

#include "annotations/label_manager.h"
#include "imaging/image.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"
#include "utility/translator.h"

CUndoRedo::CUndoRedo(int kind) : m_kind(kind) {}

// Destroys the held labels, because while an entry holds them no manager does. Labels in
// m_referred are known by serial only and are left alone.
CUndoRedo::~CUndoRedo()
{
    for (CLabelObject* label : m_heldLabels)
        DeleteLabelObject(label);
}

void CUndoRedo::SetObject(COIPImage* object)
{
    m_object.reset(object);
}

// Ownership of the label passes to the entry only when this returns TRUE. On FALSE the list is
// unchanged and the label is still the caller's to delete.
BOOL CUndoRedo::AddLabelHead(CLabelObject* label)
{
    try {
        m_heldLabels.push_front(label);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CUndoRedo::AddLabelTail(CLabelObject* label)
{
    try {
        m_heldLabels.push_back(label);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// m_referred, m_records and m_recordSizes are parallel: index i in all three describes the same
// label. The record is passed by value, so the caller has given it up even when FALSE comes back.
BOOL CUndoRedo::AddLabelState(CLabelObject* label, LabelRecordBuffer record, int size)
{
    if (label == nullptr)
        return FALSE;
    try {
        m_referred.push_back(label->GetSerial());
        m_records.push_back(std::move(record));
        m_recordSizes.push_back(size);
    } catch (const std::bad_alloc&) {
        // m_recordSizes is filled last, so its length is the number of complete rows. If the third
        // label's record fails to go in, m_referred has 3 elements and m_recordSizes 2, and both
        // other vectors are cut back to 2.
        m_referred.resize(m_recordSizes.size());
        m_records.resize(m_recordSizes.size());
        return FALSE;
    }
    return TRUE;
}

void CUndoRedo::SetDescription(const CString& text)
{
    m_description = text;
}

// Stores the serial of the label that should follow, not a pointer, since that label may be gone
// by the time of the replay. 0 means that nothing follows, so the label goes to the tail.
void CUndoRedo::SetPosition(CLabelObject* following)
{
    m_position = following != nullptr ? following->GetSerial() : 0;
}

CUndoRedoManager::~CUndoRedoManager()
{
    ClearAll();
}

void CUndoRedoManager::ClearAll()
{
    for (CUndoRedo* entry : m_undoStack)
        delete entry;
    for (CUndoRedo* entry : m_redoStack)
        delete entry;
    m_undoStack.clear();
    m_redoStack.clear();
}

int CUndoRedoManager::GetUndoCount() const
{
    return static_cast<int>(m_undoStack.size());
}

int CUndoRedoManager::GetRedoCount() const
{
    return static_cast<int>(m_redoStack.size());
}

BOOL CUndoRedoManager::CanUndo() const
{
    return !m_undoStack.empty();
}

BOOL CUndoRedoManager::CanRedo() const
{
    return !m_redoStack.empty();
}

CString CUndoRedoManager::GetUndoDescription() const
{
    return m_undoStack.empty() ? CString() : m_undoStack.front()->GetDescription();
}

CString CUndoRedoManager::GetRedoDescription() const
{
    return m_redoStack.empty() ? CString() : m_redoStack.front()->GetDescription();
}

CUndoRedoManager::Position CUndoRedoManager::GetUndoHeadPosition() const
{
    return m_undoStack.begin();
}

CUndoRedoManager::Position CUndoRedoManager::GetRedoHeadPosition() const
{
    return m_redoStack.begin();
}

// Steps through the stack from newest to oldest, starting from GetUndoHeadPosition. At the end it
// returns an empty string and leaves the position where it is. The position is a list iterator, so
// it must not be used once its entry has been popped or the stack cleared.
CString CUndoRedoManager::GetNextUndoDescription(Position& position) const
{
    if (position == m_undoStack.end())
        return CString();
    return (*position++)->GetDescription();
}

CString CUndoRedoManager::GetNextRedoDescription(Position& position) const
{
    if (position == m_redoStack.end())
        return CString();
    return (*position++)->GetDescription();
}

BOOL CUndoRedoManager::IsLabelUndoNext() const
{
    if (m_undoStack.empty())
        return FALSE;
    const int kind = m_undoStack.front()->GetKind();
    // This is a range test, so it depends on the order of the enumerators: a kind inserted between
    // these two counts as a label entry as well.
    return kind >= kUndoLabelsRemoved && kind <= kUndoLabelsAdded;
}

// Appends to the array without emptying it, so the returned count includes strings that were there
// before. With imageEntriesOnly set, entries that removed labels along with the image are left out
// too.
int CUndoRedoManager::GetUndoDescriptions(CStringArray& out, BOOL imageEntriesOnly) const
{
    for (const CUndoRedo* entry : m_undoStack)
        if (!imageEntriesOnly || entry->GetKind() == kUndoImageReplaced)
            out.Add(entry->GetDescription());
    return static_cast<int>(out.GetSize());
}

// Rolls back an AddEntry whose entry could not be filled. The stack must not be empty, and nothing
// may be pushed in between, or the wrong entry is deleted.
void CUndoRedoManager::DropTopUndo()
{
    delete m_undoStack.front();
    m_undoStack.pop_front();
}

// The returned pointer is for filling in the entry only; the undo stack owns it from here on.
CUndoRedo* CUndoRedoManager::AddEntry(int kind, const CString& description)
{
    auto* entry = new (std::nothrow) CUndoRedo(kind);
    if (entry == nullptr)
        return nullptr;
    try {
        m_undoStack.push_front(entry);
    } catch (const std::bad_alloc&) {
        delete entry;
        return nullptr;
    }
    entry->SetDescription(description);
    return entry;
}

BOOL CUndoRedoManager::AddImageEntry(COIPImage* previous, const CString& description)
{
    CUndoRedo* entry = AddEntry(kUndoImageReplaced, description);
    if (entry == nullptr)
        return FALSE;
    // The image is handed over only once the entry exists, so after a FALSE result the caller
    // still owns it.
    entry->SetObject(previous);
    return TRUE;
}

BOOL CUndoRedoManager::AddLabelOrderEntry(CLabelObject* label, CLabelObject* following, const CString& description)
{
    if (label == nullptr)
        return FALSE;
    CUndoRedo* entry = AddEntry(kUndoLabelOrder, description);
    if (entry == nullptr)
        return FALSE;
    try {
        entry->m_referred.push_back(label->GetSerial());
    } catch (const std::bad_alloc&) {
        DropTopUndo();
        return FALSE;
    }
    entry->SetPosition(following);
    return TRUE;
}

// A null label is refused by AddLabelState, after the entry has been pushed, which is why the
// failure path has to drop it again.
BOOL CUndoRedoManager::AddLabelStateEntry(CLabelObject* label, LabelRecordBuffer record, int size,
                                          const CString& description)
{
    CUndoRedo* entry = AddEntry(kUndoLabelRecords, description);
    if (entry == nullptr)
        return FALSE;
    if (!entry->AddLabelState(label, std::move(record), size)) {
        DropTopUndo();
        return FALSE;
    }
    return TRUE;
}

BOOL CUndoRedoManager::AddNewLabelEntry(CLabelObject* label, const CString& name)
{
    if (label == nullptr)
        return FALSE;
    CString description;
    // If the translation leaves the text as it is, the name "Angle" gives "New Angle Label". The
    // cast is needed because a CString object cannot be relied on to pass through variable
    // arguments as a plain string.
    description.Format(OSPTranslateFormat("New %s Label"), static_cast<const char*>(name));
    CUndoRedo* entry = AddEntry(kUndoLabelsAdded, description);
    if (entry == nullptr)
        return FALSE;
    try {
        entry->m_referred.push_back(label->GetSerial());
    } catch (const std::bad_alloc&) {
        DropTopUndo();
        return FALSE;
    }
    return TRUE;
}

namespace {

// The label of a serial when it is still in the manager's list.
CLabelObject* InList(const CLabelManager& manager, uint32_t serial)
{
    CLabelObject* label = serial != 0 ? FindLabelBySerial(serial) : nullptr;
    return label != nullptr && manager.Contains(label) ? label : nullptr;
}

void SwapImage(COIPImage** slot, CUndoRedo& entry, std::unique_ptr<COIPImage>& object)
{
    if (slot == nullptr)
        return;
    COIPImage* shown = *slot;
    *slot = object.release();
    // The unique_ptr was emptied by release just before, so this reset deletes nothing. The two
    // images trade places, and the next call in the other direction trades them back.
    object.reset(shown);
    (void)entry;
}

}  // namespace

BOOL CUndoRedoImgManager::Undo(CWnd* window)
{
    return Apply(window, true);
}

BOOL CUndoRedoImgManager::Redo(CWnd* window)
{
    return Apply(window, false);
}

// All the checks that return FALSE come before the entry is popped, so a refused call leaves both
// stacks as they were. After the pop the entry moves to the other stack even if its labels can no
// longer be found.
BOOL CUndoRedoImgManager::Apply(CWnd* window, bool undo)
{
    if (window == nullptr || !::IsWindow(window->GetSafeHwnd()))
        return FALSE;
    auto* owner = dynamic_cast<ILabelManagerOwner*>(window);
    if (owner == nullptr)
        return FALSE;
    std::list<CUndoRedo*>& from = undo ? m_undoStack : m_redoStack;
    std::list<CUndoRedo*>& to = undo ? m_redoStack : m_undoStack;
    if (from.empty())
        return FALSE;
    CLabelManagerImg* manager = owner->GetLabelManager();
    CUndoRedo* entry = from.front();
    const int kind = entry->m_kind;
    const bool needsManager = kind != kUndoImageReplaced;
    if (needsManager && manager == nullptr)
        return FALSE;
    from.pop_front();

    if (kind == kUndoImageReplaced || kind == kUndoImageAndLabelsRemoved)
        SwapImage(owner->GetLabelImageSlot(), *entry, entry->m_object);

    // Puts the held labels back: the first in front of the stored position
    // (head when that label has gone, tail when none is stored), the rest
    // after it, each selected in turn.
    const auto restore = [&](bool atTail) {
        entry->m_referred.clear();
        manager->DeselectAll();
        CLabelObject* previous = nullptr;
        bool first = true;
        while (!entry->m_heldLabels.empty()) {
            CLabelObject* label = entry->m_heldLabels.front();
            entry->m_heldLabels.pop_front();
            // Inserting at the front reverses the order, and takeAway reverses it again. Held X,
            // Y, Z become referred Z, Y, X, and taking those away with push_front yields held X,
            // Y, Z, ready for the next restore.
            entry->m_referred.insert(entry->m_referred.begin(), label->GetSerial());
            if (atTail) {
                manager->AddLabel(label);
            } else if (first) {
                if (entry->m_position == 0)
                    manager->AddLabel(label);
                else
                    manager->InsertLabelBefore(InList(*manager, entry->m_position), label);
            } else {
                // Directly after the previous one.
                const auto& labels = manager->Labels();
                // With the list P, Q, stored position Q and held labels X, Y, X goes in before Q,
                // then Y before the label following X, giving P, X, Y, Q.
                auto at = std::find(labels.begin(), labels.end(), previous);
                CLabelObject* following = nullptr;
                if (at != labels.end() && ++at != labels.end())
                    following = *at;
                if (following != nullptr)
                    manager->InsertLabelBefore(following, label);
                else
                    manager->AddLabel(label);
            }
            manager->SelectLabel(label);
            previous = label;
            first = false;
        }
    };
    // Takes the referred labels out of the manager into the held list.
    const auto takeAway = [&]() {
        manager->DeselectAll();
        while (!entry->m_referred.empty()) {
            const uint32_t serial = entry->m_referred.front();
            entry->m_referred.erase(entry->m_referred.begin());
            CLabelObject* label = InList(*manager, serial);
            // Only a label the manager has really given up is held, since the entry deletes what
            // it holds. A serial that is no longer in the list is dropped.
            if (label != nullptr && manager->RemoveLabel(label))
                entry->m_heldLabels.push_front(label);
        }
    };

    switch (kind) {
    case kUndoLabelsRemoved:
    case kUndoImageAndLabelsRemoved:
        if (undo) {
            restore(false);
        } else {
            // The held list only ever holds labels this entry took; on redo
            // it is empty already, and nothing in it is destroyed.
            entry->m_heldLabels.clear();
            takeAway();
        }
        break;
    case kUndoLabelRecords:
        manager->DeselectAll();
        for (size_t i = 0; i < entry->m_referred.size(); ++i) {
            CLabelObject* label = InList(*manager, entry->m_referred[i]);
            if (label == nullptr || !entry->m_records[i])
                continue;
            int size = 0;
            // The current record has to be read before SetRecord overwrites it, as it becomes the
            // state to return to on the next replay in the other direction.
            LabelRecordBuffer current = label->GetRecord(size);
            label->SetRecord(entry->m_records[i].get(), entry->m_recordSizes[i]);
            if (current) {
                entry->m_records[i] = std::move(current);
                entry->m_recordSizes[i] = size;
            }
        }
        break;
    case kUndoLabelOrder: {
        CLabelObject* label = entry->m_referred.empty() ? nullptr : InList(*manager, entry->m_referred.front());
        if (label == nullptr)
            break;
        // The current follower is looked up before the label is removed, since afterwards its old
        // place is lost. Say B was moved to the end, giving A, C, B with C stored: undo puts B
        // before C and stores 0, and redo then appends B and stores C again.
        const auto& labels = manager->Labels();
        auto at = std::find(labels.begin(), labels.end(), label);
        CLabelObject* after = nullptr;
        if (at != labels.end() && std::next(at) != labels.end())
            after = *std::next(at);
        manager->RemoveLabel(label);
        if (entry->m_position == 0)
            manager->AddLabel(label);
        else
            manager->InsertLabelBefore(InList(*manager, entry->m_position), label);
        entry->SetPosition(after);
        manager->SelectLabel(label);
        break;
    }
    case kUndoLabelsAdded:
        if (undo)
            takeAway();
        else
            restore(true);
        break;
    default:
        break;
    }
    to.push_front(entry);
    return TRUE;
}
