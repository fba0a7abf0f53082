/*
 * Moves images between a strip of thumbnails and the image tiles of a print layout, either by
 * matching DICOM values or by a drop from the strip. Attach comes first, because the other methods
 * work on the pointers it stores. FillImageStrip loads the frames and shows them; AutoPopulate and
 * DropEntry then hand a frame to PlaceImage, which sets the tile, fills its text tile and hides
 * the thumbnail, and ReturnTileImage undoes those steps. A picture is identified by its image
 * pointer, both in the frame list and in the strip.
 */
#include "print_dialogs/print_layout_filling.h"

#include <cstdlib>

#include "controls/dialog_styling.h"
#include "controls/image_dump.h"
#include "print_layout_control/print_image_layout_control.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/teeth_coding.h"
#include "pages/image_information_texts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "print_layout/print_image_layout.h"
#include "printing/replaceable_strings.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kModalityTag = 0x00080060;
constexpr uint32_t kSeriesNumberTag = 0x00200011;
constexpr uint32_t kInstanceNumberTag = 0x00200013;

int NumberOf(const CKoDicomImageWrapper& wrapper, uint32_t tag)
{
    // atol stops at the first character that is not part of a number: "12" gives 12, while empty
    // or non-numeric text gives 0, so such an image is matched with the number 0.
    return static_cast<int>(std::atol(GetDicomString(wrapper, tag).GetString()));
}

}  // namespace

PrintLayoutMatchKeys GetImageMatchKeys(const CKoDicomImageWrapper& wrapper)
{
    PrintLayoutMatchKeys keys;
    if (!wrapper.Get())
        return keys;
    keys.modality = GetDicomString(wrapper, kModalityTag);
    keys.teeth = GetTeethSelectionFromDataset(wrapper);
    keys.series = NumberOf(wrapper, kSeriesNumberTag);
    keys.instance = NumberOf(wrapper, kInstanceNumberTag);
    return keys;
}

void CoverMainWindow(CWnd* dialog)
{
    CWnd* main = AfxGetMainWnd();
    // AfxGetMainWnd can return the dialog itself, and a hidden main window gives no useful
    // position; in both cases the dialog stays where it is.
    if (!dialog || !main || main == dialog || !main->GetSafeHwnd() || !main->IsWindowVisible())
        return;
    CRect rect;
    main->GetWindowRect(&rect);
    if (!rect.IsRectEmpty())
        dialog->MoveWindow(rect, FALSE);
}

void CPrintLayoutFilling::Attach(COPPPrintImageLayout* layout, CKoDicomImageWrapperList* images,
                                 COCTRLPImageDump* strip, COCTRLPPrintImageLayout* control)
{
    m_layout = layout;
    m_images = images;
    m_strip = strip;
    m_control = control;
}

void CPrintLayoutFilling::ConfigureControls(CWnd* dialog)
{
    if (m_strip) {
        OCTRLPApplyProgramBackground(m_strip, m_strip->background, 3);
        m_strip->SetNotifyWindow(dialog);
        m_strip->SetFrameColors(0xFFC8C8, 0x808080, 0xFF0000);
        m_strip->SetMultipleSelection(FALSE);
        m_strip->SetReducedCopies(TRUE, 256);
        // The strip hands the context back as a plain integer, which OnImageDropped casts to this
        // object again, so the object must stay alive and in place while the strip can still
        // report drops.
        m_strip->SetDropCallback(&CPrintLayoutFilling::OnImageDropped, reinterpret_cast<uintptr_t>(this));
    }
    if (m_control) {
        m_control->SetLayout(m_layout);
        m_control->SetNotifyWindow(dialog);
        m_control->SetNotify(kLayoutTileClicked, 0);
        m_control->SetDisplayOptions(TRUE, TRUE);
        m_control->SetSelectOnly(TRUE);
    }
}

void CPrintLayoutFilling::LoadFrames()
{
    // Emptied first so that the list also ends up empty without m_images. Pointers obtained from
    // FindFrameOfImage point into this array and must not be kept across a reload.
    m_frames.RemoveAll();
    if (m_images)
        m_images->LoadAllImages(&m_frames, WrapperSortNone, nullptr);
}

void CPrintLayoutFilling::FillImageStrip()
{
    LoadFrames();
    if (!m_strip)
        return;
    m_strip->RemoveAll();
    // A selection narrows the strip, but no selection means no filter: of five frames with two
    // selected, two are shown; with none selected, all five are candidates.
    bool anyChosen = false;
    for (INT_PTR i = 0; i < m_frames.GetSize(); ++i)
        anyChosen = anyChosen || (m_frames[i].frame && m_frames[i].frame->selected);
    for (INT_PTR i = 0; i < m_frames.GetSize(); ++i) {
        const _KoDicomImageWrapperImageConGlob& frame = m_frames[i];
        if (!frame.frame || !frame.frame->image || (anyChosen && !frame.frame->selected))
            continue;
        CString caption;
        if (frame.wrapper && frame.wrapper->Get()) {
            caption = FormatImageAnatomyCaption(*frame.wrapper);
            const CString taken = FormatImageDate(*frame.wrapper);
            if (!taken.IsEmpty()) {
                CString line;
                line.Format(OSPTranslateFormat("Taken: %s").GetString(), taken.GetString());
                caption += "\n" + line;
            }
        }
        // The number passed is the index in m_frames, which differs from the position in the strip
        // as soon as a frame has been skipped.
        m_strip->AddImage(frame.frame->image, caption, static_cast<int32_t>(i), 0, FALSE, FALSE);
    }
    m_strip->Invalidate(FALSE);
}

BOOL CPrintLayoutFilling::IsAvailable(const COIPImage* image) const
{
    // Without a strip no image counts as available, so AutoPopulate then places nothing.
    return m_strip && image && m_strip->FindImage(image) >= 0;
}

const _KoDicomImageWrapperImageConGlob* CPrintLayoutFilling::FindFrameOfImage(const COIPImage* image) const
{
    // The test for a null image keeps it from matching a frame whose own image is null.
    for (INT_PTR i = 0; image && i < m_frames.GetSize(); ++i) {
        if (m_frames[i].frame && m_frames[i].frame->image == image)
            return &m_frames[i];
    }
    return nullptr;
}

CKoDicomImageWrapper* CPrintLayoutFilling::FindWrapperOfImage(const COIPImage* image) const
{
    // A frame that is found decides the result even if its wrapper is null; m_images is asked only
    // for images outside the frame list.
    if (const _KoDicomImageWrapperImageConGlob* frame = FindFrameOfImage(image))
        return frame->wrapper;
    return m_images && image ? m_images->FindByImage(image) : nullptr;
}

void CPrintLayoutFilling::FillTextTileFor(COPPPrintImageLayoutImageTile* tile, CKoDicomImageWrapper* wrapper)
{
    COPPPrintImageLayoutTextTile* text = m_layout->FindTextTileForImageTile(tile);
    if (!text)
        return;
    // Starts again from the template, because the previous replacement has overwritten the
    // placeholders in m_filledText. Without a dataset the template text stays as it is.
    text->m_filledText = text->m_template;
    if (wrapper && wrapper->Get())
        ReplaceStringsForImage(&text->m_filledText, *wrapper, kNotProvided);
}

void CPrintLayoutFilling::PlaceImage(COPPPrintImageLayoutImageTile* tile, const _KoDicomImageWrapperImageConGlob& frame)
{
    if (!tile || !frame.frame || !frame.frame->image)
        return;
    tile->SetImage(frame.frame->image, FALSE);
    // FillTextTileFor uses m_layout unchecked, so a caller must have made sure that there is a
    // layout, as AutoPopulate and DropEntry do.
    FillTextTileFor(tile, frame.wrapper);
    if (m_strip)
        m_strip->HideImage(frame.frame->image);
}

void CPrintLayoutFilling::AutoPopulate()
{
    if (!m_layout)
        return;
    LoadFrames();
    // Stricter than FillImageStrip: with nothing selected the strip shows every usable frame, but
    // none of them is placed automatically.
    auto takesPart = [this](const _KoDicomImageWrapperImageConGlob& frame) {
        return frame.frame && frame.frame->selected && frame.wrapper && IsAvailable(frame.frame->image);
    };
    // Exact matches go first for the whole list, so that a loose match of an early image cannot
    // take the tile that a later image fits exactly.
    for (INT_PTR i = 0; i < m_frames.GetSize(); ++i) {
        if (!takesPart(m_frames[i]))
            continue;
        const PrintLayoutMatchKeys keys = GetImageMatchKeys(*m_frames[i].wrapper);
        COPPPrintImageLayoutImageTile* tile =
            m_layout->FindExactImageTile(keys.modality, keys.teeth, keys.series, keys.instance, TRUE);
        if (!tile)
            tile = m_layout->FindExactImageTile(keys.modality, keys.teeth, -1, keys.instance, TRUE);
        if (tile)
            PlaceImage(tile, m_frames[i]);
    }
    for (INT_PTR i = 0; i < m_frames.GetSize(); ++i) {
        if (!takesPart(m_frames[i]))
            continue;
        const PrintLayoutMatchKeys keys = GetImageMatchKeys(*m_frames[i].wrapper);
        if (COPPPrintImageLayoutImageTile* tile =
                m_layout->FindBestImageTileRelaxed(keys.modality, keys.teeth, keys.series, keys.instance, TRUE))
            PlaceImage(tile, m_frames[i]);
    }
    Repaint();
}

void CPrintLayoutFilling::ReturnTileImage(COPPPrintImageLayoutImageTile* tile)
{
    if (!tile || !tile->m_image)
        return;
    // The thumbnail has to come back before SetImage clears the tile, since the tile's m_image is
    // the pointer used to find it.
    if (m_strip)
        m_strip->ShowImage(tile->m_image);
    tile->SetImage(nullptr, FALSE);
    if (COPPPrintImageLayoutTextTile* text = m_layout->FindTextTileForImageTile(tile))
        text->m_filledText.Empty();
}

void CPrintLayoutFilling::DropEntry(int screenX, int screenY, COCTRLPImageCollectionEntry* entry)
{
    if (!m_control || !m_layout || !entry)
        return;
    CRect window;
    m_control->GetWindowRect(&window);
    if (!window.PtInRect(CPoint(screenX, screenY))) {
        MessageBeep(0);
        return;
    }
    CPoint point(screenX, screenY);
    m_control->ScreenToClient(&point);
    // The drop arrives in screen coordinates, is converted to client coordinates of the control
    // and then to layout coordinates, which HitTest expects.
    COPPPrintImageLayoutTileBase* hit = m_layout->HitTest(m_layout->DeviceToLayout(point.x, point.y));
    if (!hit || hit->m_type != COPPPrintImageLayoutTileBase::TypeImage) {
        MessageBeep(0);
        return;
    }
    auto* tile = static_cast<COPPPrintImageLayoutImageTile*>(hit);
    // The old image goes back to the strip before the new one replaces it; otherwise its thumbnail
    // would stay hidden. If the dropped image has no usable frame, the tile remains empty.
    ReturnTileImage(tile);
    const _KoDicomImageWrapperImageConGlob* frame = FindFrameOfImage(entry->image);
    if (frame && frame->wrapper && frame->wrapper->Get())
        PlaceImage(tile, *frame);
    m_control->Invalidate(FALSE);
}

void CPrintLayoutFilling::OnImageDropped(int screenX, int screenY, COCTRLPImageCollectionEntry* entry,
                                         uintptr_t context)
{
    reinterpret_cast<CPrintLayoutFilling*>(context)->DropEntry(screenX, screenY, entry);
}

void CPrintLayoutFilling::ClearAssociations()
{
    if (m_layout)
        m_layout->ClearAllContents();
    // Rebuilding the strip brings back the hidden thumbnails, so no ShowImage call per tile is
    // needed.
    FillImageStrip();
    Repaint();
}

void CPrintLayoutFilling::Repaint()
{
    if (m_control && m_control->GetSafeHwnd())
        m_control->Invalidate(FALSE);
    if (m_strip && m_strip->GetSafeHwnd())
        m_strip->Invalidate(FALSE);
}
