/*
 * Owns the ordered list of labels on an image and carries out operations on the whole set: adding,
 * removing, flipping, rotating, drawing, saving and loading. The front of the list is the topmost
 * label, so searches run forwards and drawing runs backwards. Changes that can be undone hand the
 * old records, or the removed labels themselves, to an undo entry. Stored labels come back through
 * CreateLabelFromRecord, which picks the class from the kind in the record, and a table links
 * tools to kinds and names.
 */
#include "annotations/label_manager.h"

#include <algorithm>
#include <cstring>

#include "annotations/label_defaults.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_four_point.h"
#include "annotations/label_graphic.h"
#include "annotations/label_implant.h"
#include "annotations/label_angle.h"
#include "annotations/label_arrow.h"
#include "annotations/label_callout.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_line.h"
#include "annotations/label_measurement.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "annotations/label_relative_angle.h"
#include "annotations/label_predef_text.h"
#include "annotations/label_text.h"
#include "annotations/label_time_date.h"
#include "annotations/undo_redo.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "platform/ui/wnd.h"
#include "utility/memory_file.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace {

struct ToolEntry {
    int tool;
    uint32_t kind;
    const char* name;
};

// Two tools share kLabelKindMeasurement, so a kind can't always be traced back to one tool. A new
// tool needs a row here, or LabelKindOfTool gives 0 and its labels never match the tool in the
// event handlers.
constexpr ToolEntry kTools[] = {
    {kLabelToolEllipse, kLabelKindEllipse, "Ellipse"},
    {kLabelToolRectangle, kLabelKindRectangle, "Rectangle"},
    {kLabelToolArrow, kLabelKindArrow, "Arrow"},
    {kLabelToolText, kLabelKindText, "Text"},
    {kLabelToolPencil, kLabelKindPencil, "Pencil"},
    {kLabelToolGraphic, kLabelKindGraphic, "Graphic"},
    {kLabelToolMeasurement, kLabelKindMeasurement, "Measurement"},
    {kLabelToolCalibration, kLabelKindMeasurement, ""},
    {kLabelToolTimeDate, kLabelKindTimeDate, "Time/Date"},
    {kLabelToolLine, kLabelKindLine, "Line"},
    {kLabelToolCallout, kLabelKindCallout, "Callout"},
    {kLabelToolPredefinedText, kLabelKindPredefinedText, "Predefined Text"},
    {kLabelToolAngle, kLabelKindAngle, "Angle"},
    {kLabelToolImplant, kLabelKindImplant, "Implant"},
    {kLabelToolBisectingLine, kLabelKindBisectingLine, "Bisecting Line"},
    {kLabelToolFourPointBisection, kLabelKindFourPointBisection, "Four Point Bisection"},
    {kLabelToolRelativeAngle, kLabelKindRelativeAngle, "Relative Angle"},
};

const ToolEntry* FindTool(int tool)
{
    for (const ToolEntry& entry : kTools)
        if (entry.tool == tool)
            return &entry;
    return nullptr;
}

int CurrentTool()
{
    return oipCurrentTool.m_toolId;
}

// Kept inside a function so the pointer exists whenever a registration runs, even during static
// initialisation elsewhere.
LabelManagerFactory& Factory()
{
    static LabelManagerFactory factory = nullptr;
    return factory;
}

}  // namespace

uint32_t LabelKindOfTool(int tool)
{
    const ToolEntry* entry = FindTool(tool);
    return entry != nullptr ? entry->kind : 0;
}

const char* LabelNameOfTool(int tool)
{
    const ToolEntry* entry = FindTool(tool);
    return entry != nullptr ? entry->name : "";
}

void SetLabelManagerFactory(LabelManagerFactory factory)
{
    Factory() = factory;
}

CLabelManagerImg* CreateLabelManager(ILabelManagerOwner* owner)
{
    return Factory() != nullptr ? Factory()(owner) : nullptr;
}

CLabelObject* CreateLabelFromRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < static_cast<int>(sizeof(LabelCommonRecord)))
        return nullptr;
    uint32_t signature = 0;
    uint32_t kind = 0;
    // The signature sits at byte 0 and the kind at byte 16 of the common record; memcpy reads them
    // without asking for alignment. The concrete class must be known before SetRecord can parse
    // the rest.
    std::memcpy(&signature, data, 4);
    std::memcpy(&kind, data + 16, 4);
    if (signature != kLabelCommonSignature)
        return nullptr;
    CLabelObject* label = nullptr;
    switch (kind) {
    case kLabelKindLine:
        label = new (std::nothrow) CLabelLine;
        break;
    case kLabelKindPencil:
        label = new (std::nothrow) CLabelPencil;
        break;
    case kLabelKindEllipse:
        label = new (std::nothrow) CLabelEllipse;
        break;
    case kLabelKindRectangle:
        label = new (std::nothrow) CLabelRectangle;
        break;
    case kLabelKindArrow:
        label = new (std::nothrow) CLabelArrow;
        break;
    case kLabelKindCallout:
        label = new (std::nothrow) CLabelCallout;
        break;
    case kLabelKindImplant:
        label = new (std::nothrow) CLabelImplant;
        break;
    case kLabelKindAngle:
        label = new (std::nothrow) CLabelAngle;
        break;
    case kLabelKindBisectingLine:
        label = new (std::nothrow) CLabelBisectingLine;
        break;
    case kLabelKindFourPointBisection:
        label = new (std::nothrow) CLabelFourPointBisection;
        break;
    case kLabelKindRelativeAngle:
        label = new (std::nothrow) CLabelRelativeAngle;
        break;
    case kLabelKindText:
        label = new (std::nothrow) CLabelText;
        break;
    case kLabelKindTimeDate:
        label = new (std::nothrow) CLabelTimeDate;
        break;
    case kLabelKindPredefinedText:
        label = new (std::nothrow) CLabelPredefText;
        break;
    case kLabelKindMeasurement:
        label = new (std::nothrow) CLabelMeasurement;
        break;
    case kLabelKindGraphic:
        label = new (std::nothrow) CLabelGraphic;
        break;
    default:
        // A kind with no class here gives null, and LoadLabels passes over that record and goes
        // on.
        return nullptr;
    }
    // A negative result means the label refused the data, so it is destroyed rather than returned
    // with the values its constructor gave it.
    if (label != nullptr && label->SetRecord(data, size) < 0) {
        DeleteLabelObject(label);
        return nullptr;
    }
    return label;
}

CLabelManager::CLabelManager() = default;

// The label being drawn is not in m_labels until FinishConstruction, so it has to be destroyed
// separately.
CLabelManager::~CLabelManager()
{
    for (CLabelObject* label : m_labels)
        DeleteLabelObject(label);
    DeleteLabelObject(m_constructing);
}

BOOL CLabelManager::Reserved2()
{
    return FALSE;
}

void CLabelManager::Reserved6() {}

double CLabelManager::GetViewScale(CWnd* view)
{
    return CLabelObject::GetViewScale(view);
}

CPoint CLabelManager::GetViewOrigin(CPoint& out, CWnd* view)
{
    out = CLabelObject::GetViewOrigin(view);
    return out;
}

// Kinds serve as bit masks: a label is hidden when its kind shares a bit with m_hiddenKinds.
bool CLabelManager::IsVisible(const CLabelObject* label) const
{
    return (label->GetKind() & m_hiddenKinds) == 0;
}

BOOL CLabelManager::Contains(const CLabelObject* label) const
{
    return label != nullptr && std::find(m_labels.begin(), m_labels.end(), label) != m_labels.end();
}

// Keeps m_active from pointing at a label that has left the list, as a drag still in progress
// would go on using it.
void CLabelManager::Forget(const CLabelObject* label)
{
    if (m_active == label)
        m_active = nullptr;
}

void CLabelManager::OutOfMemoryWarning() const
{
    ::MessageBox(nullptr, OSPTranslate("Out of memory!\nYou will be unable to undo this operation!"), "", MB_OK);
}

// Appends at the bottom of the stack, which keeps the stored order when LoadLabels calls it in
// sequence. The list takes ownership only on TRUE; after FALSE the caller must destroy the label.
// Null counts as success with nothing added.
BOOL CLabelManager::AddLabel(CLabelObject* label)
{
    if (label == nullptr)
        return TRUE;
    if (auto* implant = dynamic_cast<CLabelImplant*>(label))
        implant->SetView(m_implantView);
    try {
        m_labels.push_back(label);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// Unlinks the label without destroying it, so ownership passes to the caller, as in DeleteLabel.
BOOL CLabelManager::RemoveLabel(CLabelObject* label)
{
    const auto at = std::find(m_labels.begin(), m_labels.end(), label);
    if (label == nullptr || at == m_labels.end())
        return FALSE;
    m_labels.erase(at);
    Forget(label);
    SetModified(TRUE);
    Redraw();
    return TRUE;
}

void CLabelManager::InsertLabelBefore(CLabelObject* following, CLabelObject* label)
{
    if (label == nullptr)
        return;
    const auto at = following != nullptr ? std::find(m_labels.begin(), m_labels.end(), following) : m_labels.end();
    if (at != m_labels.end())
        m_labels.insert(at, label);
    else
        m_labels.push_front(label);
}

BOOL CLabelManager::DeleteLabel(CLabelObject* label)
{
    const auto at = std::find(m_labels.begin(), m_labels.end(), label);
    if (label == nullptr || at == m_labels.end())
        return FALSE;
    // Looked up before RemoveLabel, because erasing the element invalidates the iterator.
    CLabelObject* following = std::next(at) != m_labels.end() ? *std::next(at) : nullptr;
    RemoveLabel(label);
    CUndoRedo* entry = CreateUndoEntry(kUndoLabelsRemoved, OSPTranslate("Delete Label"));
    // Once the undo entry accepts the label it keeps it alive; without an entry, or when it
    // refuses, nobody else holds the pointer and it is destroyed here.
    if (entry != nullptr && entry->AddLabelHead(label))
        entry->SetPosition(following);
    else
        DeleteLabelObject(label);
    SetModified(TRUE);
    Redraw();
    return TRUE;
}

void CLabelManager::DeleteAllLabels(BOOL withUndo)
{
    if (m_labels.empty())
        return;
    CUndoRedo* entry = withUndo ? CreateUndoEntry(kUndoLabelsRemoved, OSPTranslate("Delete All Labels")) : nullptr;
    std::list<CLabelObject*> labels;
    // Emptying m_labels first means that the list no longer holds these labels while they are
    // handed over or destroyed. Adding them at the tail keeps their order in the undo entry.
    labels.swap(m_labels);
    m_active = nullptr;
    for (CLabelObject* label : labels)
        if (entry == nullptr || !entry->AddLabelTail(label))
            DeleteLabelObject(label);
    SetModified(TRUE);
    Redraw();
}

void CLabelManager::FlipLabels(BOOL horizontal)
{
    CUndoRedo* entry = CreateUndoEntry(kUndoLabelRecords, OSPTranslate("Flip Labels"));
    for (CLabelObject* label : m_labels) {
        int size = 0;
        // The record has to be taken before Flip changes the geometry. When no entry or record is
        // available the label is flipped all the same, just without an undo state.
        if (entry != nullptr)
            if (LabelRecordBuffer record = label->GetRecord(size))
                entry->AddLabelState(label, std::move(record), size);
        label->Flip(GetImage(), horizontal);
        label->SetChanged(TRUE);
    }
    SetModified(TRUE);
}

void CLabelManager::RotateLabels(const COIPImage* rotated, double degrees)
{
    CUndoRedo* entry = CreateUndoEntry(kUndoLabelRecords, OSPTranslate("Rotate Labels"));
    for (CLabelObject* label : m_labels) {
        int size = 0;
        if (entry != nullptr)
            if (LabelRecordBuffer record = label->GetRecord(size))
                entry->AddLabelState(label, std::move(record), size);
        // GetImage() goes in as the source, so it must still give the unrotated image when this
        // runs.
        label->Rotate(GetImage(), rotated, degrees);
        label->SetChanged(TRUE);
    }
    SetModified(TRUE);
}

void CLabelManager::OffsetLabels(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    CUndoRedo* entry = CreateUndoEntry(kUndoLabelRecords, OSPTranslate("Scale Labels"));
    for (CLabelObject* label : m_labels) {
        int size = 0;
        if (entry != nullptr)
            if (LabelRecordBuffer record = label->GetRecord(size))
                entry->AddLabelState(label, std::move(record), size);
        label->Offset(CPoint(dx, dy));
        label->SetChanged(TRUE);
    }
    SetModified(TRUE);
}

// On FALSE the copies already added stay in the other manager, which owns them.
BOOL CLabelManager::CopyLabelsTo(CLabelManager& other) const
{
    for (const CLabelObject* label : m_labels) {
        CLabelObject* copy = label->Clone();
        if (copy == nullptr)
            return FALSE;
        copy->SetChanged(TRUE);
        if (!other.AddLabel(copy)) {
            DeleteLabelObject(copy);
            return FALSE;
        }
    }
    return TRUE;
}

// Clearing the others first keeps a single selection, which GetSelectedLabel counts on when it
// stops at the first one found.
void CLabelManager::SelectLabel(CLabelObject* label)
{
    if (label == nullptr)
        return;
    DeselectAll();
    label->SetSelected(TRUE);
    Redraw();
}

BOOL CLabelManager::SaveLabelProperties(const char* defaultsPath)
{
    const CLabelObject* selected = GetSelectedLabel();
    if (selected == nullptr)
        return FALSE;
    // Updates the defaults in memory first, so that the file written next carries the selected
    // label's settings.
    selected->CopyToDefaults();
    return SaveLabelDefaults(defaultsPath);
}

void CLabelManager::DeselectAll()
{
    for (CLabelObject* label : m_labels)
        label->SetSelected(FALSE);
}

CLabelObject* CLabelManager::GetSelectedLabel() const
{
    for (CLabelObject* label : m_labels)
        if (label->IsSelected())
            return label;
    return nullptr;
}

void CLabelManager::SetCalibration(double factor)
{
    // Only measurement and implant labels carry a factor.
    m_calibration = factor;
    for (CLabelObject* label : m_labels) {
        if (auto* measurement = dynamic_cast<CLabelMeasurement*>(label))
            measurement->SetCalibration(factor);
        else if (auto* implant = dynamic_cast<CLabelImplant*>(label))
            implant->SetCalibration(factor);
    }
}

void CLabelManager::SetImplantView(CWnd* view)
{
    m_implantView = view;
    for (CLabelObject* label : m_labels)
        if (auto* implant = dynamic_cast<CLabelImplant*>(label))
            implant->SetView(view);
}

void CLabelManager::SetAllKindsHidden(BOOL hidden)
{
    // Sets the low 20 bits, 0 to 19, so any kind whose bit lies in that range is hidden.
    m_hiddenKinds = hidden ? 0xFFFFFu : 0u;
}

BOOL CLabelManager::IsToolKindHidden() const
{
    // A tool with no table row has kind 0, which shares no bit with the mask, so it never counts
    // as hidden.
    return (LabelKindOfTool(CurrentTool()) & m_hiddenKinds) != 0;
}

CLabelObject* CLabelManager::FindLabelWithHandleAt(CPoint point) const
{
    for (CLabelObject* label : m_labels)
        if (IsVisible(label) && label->HitTestHandles(point))
            return label;
    return nullptr;
}

BOOL CLabelManager::HasHandleAt(CPoint point) const
{
    return FindLabelWithHandleAt(point) != nullptr;
}

// Passing null to HitTest asks only whether the point hits; a non-null handle can make a line swap
// its ends. Results run from topmost to bottom.
int CLabelManager::GetLabelsAt(CPoint point, std::vector<CLabelObject*>& out) const
{
    out.clear();
    for (CLabelObject* label : m_labels)
        if (IsVisible(label) && label->HitTest(point, nullptr))
            out.push_back(label);
    return static_cast<int>(out.size());
}

int CLabelManager::GetVisibleLabels(std::vector<CLabelObject*>& out) const
{
    out.clear();
    for (CLabelObject* label : m_labels)
        if (IsVisible(label))
            out.push_back(label);
    return static_cast<int>(out.size());
}

void CLabelManager::DrawLabels(CDC* dc, int dx, int dy, double zoom)
{
    // Back to front, so the topmost label is painted last and its handles lie over everything
    // below.
    for (auto at = m_labels.rbegin(); at != m_labels.rend(); ++at) {
        if (!IsVisible(*at))
            continue;
        (*at)->Draw(dc, dx, dy, zoom);
        (*at)->DrawHandlesInverted(dc, dx, dy, zoom);
    }
}

void CLabelManager::DrawInteraction(CWnd* view, CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr)
        return;
    if (m_constructing != nullptr)
        m_constructing->DrawTracking(view, dc, zoom, dx, dy);
    if (!m_dragging || m_active == nullptr || m_active->IsFrozen() || !Contains(m_active))
        return;
    // The outline is drawn by inversion, so a repaint has to put it on the very pixels that the
    // next mouse move will invert again. At zoom 2 a move of 3 shifts it by 6, by the same formula
    // as ZoomedDisplacement.
    CPoint at(dx, dy);
    // A moved label's outline stands where the pointer has taken it; a
    // resized one is already reshaped.
    if (m_dragHandle == 0)
        at += CPoint(static_cast<int>(zoom * (m_dragLast.x - m_dragStart.x) + 0.5),
                     static_cast<int>(zoom * (m_dragLast.y - m_dragStart.y) + 0.5));
    m_active->DrawTracking(view, dc, zoom, at.x, at.y);
}

void CLabelManager::RenderIntoImage(COIPImage** image, CPalette* palette)
{
    if (m_labels.empty())
        return;
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Generating Image ..."), double(m_labels.size()), 0);
    int index = 0;
    for (auto at = m_labels.rbegin(); at != m_labels.rend(); ++at) {
        (*at)->RenderIntoImage(image, palette, nullptr);
        status.SetPosition(level, ++index);
    }
    status.EndLevel(level);
}

// The blob is a signature followed by a 4-byte length and the record bytes for each label, topmost
// first. Records of 60 and 80 bytes make 4 + 64 + 84 = 152 bytes. The size is set only on success.
std::unique_ptr<BYTE[]> CLabelManager::SaveLabels(UINT& size)
{
    COSPMemoryFile file;
    if (!file.Write(static_cast<unsigned int>(kLabelBlobSignature)))
        return nullptr;
    for (const CLabelObject* label : m_labels) {
        int recordSize = 0;
        LabelRecordBuffer record = label->GetRecord(recordSize);
        if (!record)
            continue;
        if (!file.Write(static_cast<unsigned int>(recordSize)) ||
            file.WriteBytes(record.get(), static_cast<unsigned int>(recordSize)) != recordSize)
            return nullptr;
    }
    unsigned int length = 0;
    BYTE* data = file.DetachData(length);
    size = length;
    return std::unique_ptr<BYTE[]>(data);
}

BOOL CLabelManager::LoadLabels(const BYTE* data, UINT size)
{
    if (data == nullptr)
        return FALSE;
    COSPMemoryFile file;
    file.Attach(const_cast<BYTE*>(data), size, FALSE);
    unsigned int signature = 0;
    if (!file.Read(signature) || signature != kLabelBlobSignature)
        return FALSE;
    unsigned int length = 0;
    // Fewer than 4 bytes left can't hold a length, so they end the loop. Labels read before a bad
    // length stay in the list even though FALSE is returned.
    while (file.GetRemaining() >= 4 && file.Read(length)) {
        // The length is held against the bytes really left and against INT32_MAX, because it is
        // passed on as an int; a bigger value would turn negative.
        if (length > file.GetRemaining() || length > static_cast<unsigned int>(INT32_MAX))
            return FALSE;
        // Taken before Skip moves on, so the next pass starts at the following length even when
        // this record is refused.
        const BYTE* record = file.GetCurrentPointer();
        file.Skip(static_cast<int>(length));
        CLabelObject* label = CreateLabelFromRecord(record, static_cast<int>(length));
        if (label != nullptr && !AddLabel(label))
            DeleteLabelObject(label);
    }
    return TRUE;
}
