// The image selection dialog the pages ask through: in its operation mode it
// lists the images an operation is about to change and asks the operator to
// go on; in its picking mode it offers the images to choose one from (the
// primary image of a layout tile). The import and export library installs
// the real dialog; until then an operation is still confirmed, by a Yes/No
// question with the same text, and a pick offers no choice.
#pragma once

#include "platform/afx.h"
#include "utility/message_box.h"
#include "utility/translator.h"

class CKoDicomImageWrapperList;
class CWnd;

class CImageSelection {
public:
    virtual ~CImageSelection() = default;
    // TRUE when the operator goes on with the operation on all the images.
    virtual BOOL ConfirmOperation(CWnd* owner, const char* text, CKoDicomImageWrapperList& images) = 0;
    // The chosen index, -1 on Cancel. changed: images were ghosted, retaken
    // or deleted through the dialog's own targets (shown when deleteTarget).
    virtual int ChooseImage(CWnd* owner, const char* text, CKoDicomImageWrapperList& images, BOOL deleteTarget,
                            BOOL& changed) = 0;
};

namespace image_selection_detail {

inline CImageSelection*& InstalledSlot()
{
    static CImageSelection* installed = nullptr;
    return installed;
}

}  // namespace image_selection_detail

// Null puts the default back. The dialog must outlive its installation.
inline void InstallImageSelection(CImageSelection* selection) { image_selection_detail::InstalledSlot() = selection; }

inline BOOL ConfirmImageOperation(CWnd* owner, const char* text, CKoDicomImageWrapperList& images)
{
    if (CImageSelection* installed = image_selection_detail::InstalledSlot())
        return installed->ConfirmOperation(owner, text, images);
    return OSPMessageBoxYesNo(OSPTranslate("Image Selection"), "%s", text);
}

inline int ChooseImageOfList(CWnd* owner, const char* text, CKoDicomImageWrapperList& images, BOOL deleteTarget,
                             BOOL& changed)
{
    changed = FALSE;
    if (CImageSelection* installed = image_selection_detail::InstalledSlot())
        return installed->ChooseImage(owner, text, images, deleteTarget, changed);
    return -1;
}
