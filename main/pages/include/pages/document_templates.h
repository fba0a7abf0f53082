// The document templates of the viewing pages: the "Document Template" group
// of a page's button list (one entry per template and the include-labels
// switch), and spawning a word-processor document with one image or the
// images of a list. The import and export library fills it and installs it
// at start-up; until then no group is added, the switch and the entries do
// nothing, and a spawn answers FALSE with kNoDocumentTemplatesInstalled as
// the last error.
#pragma once

#include "platform/afx.h"
#include "utility/last_error.h"

class COCTRLPGraphicButtonListCtrl;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

inline constexpr UINT kDocumentTemplateGroupId = 424;
inline constexpr UINT kIncludeLabelsInDocumentsId = 333;
// Template i has the id kDocumentTemplateGroupId + i, up to this one.
inline constexpr UINT kLastDocumentTemplateId = 473;
inline constexpr const char* kNoDocumentTemplatesInstalled = "Document templates are not installed in this program.";

class IDocumentTemplates {
public:
    virtual ~IDocumentTemplates() = default;
    virtual void AddButtons(COCTRLPGraphicButtonListCtrl* list) = 0;
    virtual void UpdateIncludeLabelsButton(COCTRLPGraphicButtonListCtrl* list, COLORREF mark) = 0;
    virtual CString GetName(int index) = 0;
    virtual BOOL Spawn(int index, CKoDicomImageWrapper* wrapper) = 0;
    // The selected images of the list, all of them when none is selected.
    virtual BOOL SpawnForList(int index, CKoDicomImageWrapperList* list) = 0;
};

namespace document_templates_detail {

inline IDocumentTemplates*& InstalledSlot()
{
    static IDocumentTemplates* installed = nullptr;
    return installed;
}

}  // namespace document_templates_detail

// Null puts the default back. The templates must outlive their installation.
inline void InstallDocumentTemplates(IDocumentTemplates* templates)
{
    document_templates_detail::InstalledSlot() = templates;
}

inline void AddDocumentTemplateButtons(COCTRLPGraphicButtonListCtrl* list)
{
    if (IDocumentTemplates* installed = document_templates_detail::InstalledSlot())
        installed->AddButtons(list);
}
inline void UpdateIncludeLabelsButton(COCTRLPGraphicButtonListCtrl* list, COLORREF mark)
{
    if (IDocumentTemplates* installed = document_templates_detail::InstalledSlot())
        installed->UpdateIncludeLabelsButton(list, mark);
}
inline CString GetDocumentTemplateName(int index)
{
    IDocumentTemplates* installed = document_templates_detail::InstalledSlot();
    return installed ? installed->GetName(index) : CString("<Unknown Document>");
}
inline BOOL SpawnDocumentTemplate(int index, CKoDicomImageWrapper* wrapper)
{
    if (IDocumentTemplates* installed = document_templates_detail::InstalledSlot())
        return installed->Spawn(index, wrapper);
    OSPLastError = kNoDocumentTemplatesInstalled;
    return FALSE;
}
inline BOOL SpawnDocumentTemplateForList(int index, CKoDicomImageWrapperList* list)
{
    if (IDocumentTemplates* installed = document_templates_detail::InstalledSlot())
        return installed->SpawnForList(index, list);
    OSPLastError = kNoDocumentTemplatesInstalled;
    return FALSE;
}
