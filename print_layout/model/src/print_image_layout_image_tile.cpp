/*
 * Implements a slot for one picture: the criteria it should match (modalities, teeth, instance and
 * group) and the picture placed in it. Write stores the criteria but not the picture, which is
 * held by pointer with a flag telling whether the tile must delete it. The slot draws either as a
 * labelled button-like placeholder or as the picture fitted to its rectangle. Index 0 of the
 * modality list is the primary one, and Read and Write branch on the file version because older
 * formats carry fewer fields.
 */
#include "controls/teeth_selection_functions.h"
#include "platform/ui/frame_control.h"
#include "print_layout/print_image_layout.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"

namespace {

const char kFace[] = "MS Shell Dlg";

}  // namespace

COPPPrintImageLayoutImageTile::COPPPrintImageLayoutImageTile() : COPPPrintImageLayoutTileBase(TypeImage)
{
    OSPTeethSelectionInit(&m_teeth);
}

// Leaves the ownership decision to SetImage, so a borrowed picture outlives the tile.
COPPPrintImageLayoutImageTile::~COPPPrintImageLayoutImageTile() { SetImage(nullptr, FALSE); }

COPPPrintImageLayoutImageTile& COPPPrintImageLayoutImageTile::operator=(const COPPPrintImageLayoutImageTile& other)
{
    // Reset would otherwise wipe the criteria before they could be copied.
    if (this == &other)
        return *this;
    Reset();
    CopyBaseFrom(other);
    m_modalities.Copy(other.m_modalities);
    m_teeth = other.m_teeth;
    m_instance = other.m_instance;
    m_group = other.m_group;
    m_image = other.m_image;
    // The picture is shared, not duplicated. The copy does not delete it, so the picture has to
    // outlive the copy's use of it.
    m_ownsImage = 0;
    return *this;
}

COPPPrintImageLayoutImageTile* COPPPrintImageLayoutImageTile::Clone() const
{
    auto* tile = new COPPPrintImageLayoutImageTile();
    *tile = *this;
    return tile;
}

void COPPPrintImageLayoutImageTile::Reset()
{
    COPPPrintImageLayoutTileBase::Reset();
    m_modalities.RemoveAll();
    OSPTeethSelectionInit(&m_teeth);
    m_instance = 1;
    m_group = 1;
}

void COPPPrintImageLayoutImageTile::ClearContent() { SetImage(nullptr, FALSE); }

BOOL COPPPrintImageLayoutImageTile::HasContent() const { return m_image != nullptr; }

// Deletes the old picture if the tile owns it. Passing the current pointer again changes just the
// ownership, because the comparison with image prevents the deletion. Null is not marked as owned.
void COPPPrintImageLayoutImageTile::SetImage(COIPImage* image, BOOL owns)
{
    if (m_image != nullptr && m_ownsImage && m_image != image)
        delete m_image;
    m_image = image;
    m_ownsImage = image != nullptr && owns ? 1 : 0;
}

// Files up to version 2 carry the modality as this code alone. A modality without a code becomes 0
// and is preserved by the text that later versions store beside it.
UINT COPPPrintImageLayoutImageTile::ModalityToCode(const CString& modality)
{
    if (modality.CompareNoCase("IO") == 0)
        return 1;
    if (modality.CompareNoCase("PX") == 0)
        return 2;
    if (modality.CompareNoCase("DX") == 0)
        return 3;
    return 0;
}

CString COPPPrintImageLayoutImageTile::ModalityFromCode(UINT code)
{
    switch (code) {
    case 0:
        return CString();
    case 1:
        return OSPTranslate("IO");
    case 2:
        return OSPTranslate("PX");
    case 3:
        return OSPTranslate("DX");
    // An unknown code gives a visible mark, so Read adds an entry for it, while code 0 gives an
    // empty string and adds none.
    default:
        return OSPTranslate("??");
    }
}

CString COPPPrintImageLayoutImageTile::GetPrimaryModality() const
{
    return m_modalities.GetSize() > 0 ? m_modalities[0] : CString();
}

// Joins the entries after the first in a form that SetModalities can split again.
CString COPPPrintImageLayoutImageTile::GetOtherModalitiesText() const
{
    CString text;
    for (INT_PTR i = 1; i < m_modalities.GetSize(); ++i) {
        if (i > 1)
            text += "; ";
        text += m_modalities[i];
    }
    return text;
}

CString COPPPrintImageLayoutImageTile::GetModalitiesText() const
{
    const CString general = OSPTranslate("General");
    if (m_modalities.GetSize() == 0)
        return general;
    CString text;
    for (INT_PTR i = 0; i < m_modalities.GetSize(); ++i) {
        if (i > 0)
            text += "; ";
        text += m_modalities[i].IsEmpty() ? general : m_modalities[i];
    }
    return text;
}

// The primary modality goes in first because GetPrimaryModality returns index 0. If it is empty,
// the list ends up empty and others is ignored.
void COPPPrintImageLayoutImageTile::SetModalities(const CString& primary, const CString& others)
{
    m_modalities.RemoveAll();
    if (primary.IsEmpty())
        return;
    m_modalities.Add(primary);
    CString token;
    auto flush = [&]() {
        token.Trim();
        if (!token.IsEmpty())
            m_modalities.Add(token);
        token.Empty();
    };
    // For the text "PX; DX" the semicolon flushes PX, the space flushes an empty token, which is
    // dropped, and DX is added by the flush after the loop.
    for (int i = 0; i < others.GetLength(); ++i) {
        const char c = others[i];
        if (c == ';' || c == ',' || c == ' ')
            flush();
        else
            token += c;
    }
    flush();
}

// A tile without modalities matches an empty request but no named modality; FindBestImageTile
// tests for an empty list itself before calling this.
BOOL COPPPrintImageLayoutImageTile::HasModality(const CString& modality) const
{
    if (modality.IsEmpty() && m_modalities.GetSize() == 0)
        return TRUE;
    for (INT_PTR i = 0; i < m_modalities.GetSize(); ++i) {
        if (m_modalities[i].CompareNoCase(modality) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL COPPPrintImageLayoutImageTile::Read(COSPBufferedFile* file, UINT version)
{
    if (file == nullptr)
        return FALSE;
    if (!ReadBase(file))
        return FALSE;
    UINT code = 0;
    // The teeth selection is stored as the raw bytes of its structure, so changing its size or
    // member order changes the file format.
    if (!file->Read(code) || !file->ReadSizedBlock(&m_teeth, static_cast<int>(sizeof m_teeth)))
        return FALSE;
    m_modalities.RemoveAll();
    if (version <= 2) {
        const CString modality = ModalityFromCode(code);
        if (!modality.IsEmpty())
            m_modalities.Add(modality);
        m_instance = 1;
        m_group = 1;
        return TRUE;
    }
    CString primary;
    if (!file->ReadString(primary) || !file->Read(m_instance) || !file->Read(m_group))
        return FALSE;
    // Version 3 has the primary modality as its sole text. From version 4 the full array follows
    // and already starts with the primary, so the string read above is not added there.
    if (version == 3) {
        if (!primary.IsEmpty())
            m_modalities.Add(primary);
        return TRUE;
    }
    return file->ReadStringArray(m_modalities);
}

BOOL COPPPrintImageLayoutImageTile::Write(COSPBufferedFile* file, UINT version)
{
    if (file == nullptr)
        return FALSE;
    const CString primary = GetPrimaryModality();
    if (!WriteBase(file) || !file->Write(static_cast<unsigned int>(ModalityToCode(primary))) ||
        !file->WriteSizedBlock(&m_teeth, static_cast<int>(sizeof m_teeth)))
        return FALSE;
    // These version limits mirror the branches in Read: instance and group from version 3, the
    // array from version 4. Both methods have to change together.
    if (version >= 3) {
        if (!file->WriteString(primary.GetString()) || !file->Write(static_cast<unsigned int>(m_instance)) ||
            !file->Write(static_cast<unsigned int>(m_group)))
            return FALSE;
    }
    if (version >= 4 && !file->WriteStringArray(m_modalities))
        return FALSE;
    return TRUE;
}

void COPPPrintImageLayoutImageTile::DrawDesign(CDC* dc, int originX, int originY, double scale)
{
    // Stored for HitTestResizeHandle, which needs the tile's place on the device. DrawContent does
    // not update it.
    m_drawnRect = GetScaledRect(originX, originY, scale);
    CString information;
    information.Format(OSPTranslateFormat("Instance: %lu").GetString(), static_cast<unsigned long>(m_instance));
    // Group 1, the default, is not mentioned. Instance 2 in group 3 gives "Instance: 2 - Group:
    // 3", with the teeth on a line of their own.
    if (m_group > 1) {
        CString group;
        group.Format(OSPTranslateFormat("Group: %lu").GetString(), static_cast<unsigned long>(m_group));
        information += " - ";
        information += group;
    }
    if (OSPTeethSelectionHasTeeth(&m_teeth)) {
        CString teeth;
        OSPGetTeethDescription(teeth, &m_teeth, nullptr, nullptr);
        CString line;
        line.Format(OSPTranslateFormat("Teeth: %s").GetString(), teeth.GetString());
        information += "\n";
        information += line;
    }

    CRect frame = m_drawnRect;
    DrawFrameControl(dc->GetSafeHdc(), &frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    if (m_selected)
        DrawSelection(dc);

    const CRect inner(m_drawnRect.left + 2, m_drawnRect.top + 2, m_drawnRect.right - 3, m_drawnRect.bottom - 3);
    const int saved = dc->SaveDC();
    // DT_NOCLIP below switches off DrawText's own clipping, so this region is what keeps the
    // labels inside the frame.
    dc->IntersectClipRect(&inner);
    // The modalities get the upper three quarters. For a tile from y = 0 to 105, inner runs from 2
    // to 102 and the split lies at 2 + 75 = 77.
    const int split = inner.top + static_cast<int>(0.75 * inner.Height());
    const CRect upper(inner.left, inner.top, inner.right, split);
    const CRect lower(inner.left, split, inner.right, inner.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_selected ? 0x800000 : 0);
    if (!upper.IsRectEmpty()) {
        const CString modalities = GetModalitiesText();
        const int size =
            OSPComputeFittingFontSize(dc, upper, modalities, TRUE, kFace, FALSE, CLEARTYPE_QUALITY, 40, 1200, FALSE);
        std::unique_ptr<CFont> font =
            OSPFitFontToRectByFace(dc, upper, modalities, size, kFace, TRUE, FALSE, CLEARTYPE_QUALITY, nullptr);
        if (font) {
            CFont* old = dc->SelectObject(font.get());
            CRect rect = upper;
            dc->DrawText(modalities, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
            // The font has to be out of the DC before the unique_ptr deletes it at the end of this
            // block.
            dc->SelectObject(old);
        }
    }
    if (!lower.IsRectEmpty() && !information.IsEmpty()) {
        const int size =
            OSPComputeFittingFontSize(dc, lower, information, FALSE, kFace, FALSE, CLEARTYPE_QUALITY, 40, 150, TRUE);
        std::unique_ptr<CFont> font =
            OSPFitFontToRectByFace(dc, lower, information, size, kFace, FALSE, FALSE, CLEARTYPE_QUALITY, nullptr);
        if (font) {
            CFont* old = dc->SelectObject(font.get());
            CRect rect = lower;
            dc->DrawText(information, &rect, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOCLIP);
            dc->SelectObject(old);
        }
    }
    // Lifts the clipping before the resize handle is drawn, because the area that reacts to the
    // mouse starts at the tile's corner, outside inner.
    dc->RestoreDC(saved);
    if (m_selected)
        DrawResizeHandle(dc);
}

void COPPPrintImageLayoutImageTile::DrawContent(CDC* dc, int originX, int originY, double scale)
{
    if (m_image == nullptr)
        return;
    const CRect rect = GetScaledRect(originX, originY, scale);
    if (rect.IsRectEmpty())
        return;
    DWORD width = 0;
    DWORD height = 0;
    m_image->GetSize(&width, &height);
    if (width == 0 || height == 0)
        return;
    // The smaller ratio keeps the proportions and fits both sides, enlarging small pictures too. A
    // 400 x 400 picture in a 200 x 100 rectangle gives min(0.5, 0.25) = 0.25, so it is drawn 100 x
    // 100 and centred 50 pixels from the left edge. Adding 0.5 rounds to the nearest pixel.
    const double f = std::min(static_cast<double>(rect.Width()) / width, static_cast<double>(rect.Height()) / height);
    const int w = static_cast<int>(width * f + 0.5);
    const int h = static_cast<int>(height * f + 0.5);
    const int x = rect.left + (rect.Width() - w) / 2;
    const int y = rect.top + (rect.Height() - h) / 2;
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetBrushOrg(0, 0);
    m_image->StretchDIBits(dc, x, y, w, h, 0, 0, static_cast<int>(width), static_cast<int>(height));
}
