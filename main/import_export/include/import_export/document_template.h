// CDocumentTemplate: the word-processor templates in "DocumentTemplates"
// under the program folder, and the hand-over of images to a new document
// made from one of them: the template is copied to the document, each image
// is written beside it as "Item<n>.BMP" with its patient and image data in
// "Item<n>.DAT", and the word processor (WordApplicationPath) is started
// with the document and the auto-run macro switch. Failures leave their
// reason in OSPLastError.
#pragma once

#include <functional>

#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

class CDocumentTemplate {
public:
    // Lets the operator change the order of several images; false cancels.
    // The program installs the "Order Images" dialog; without one the
    // images go in acquisition order.
    using OrderImages = std::function<bool(CKoDicomImageWrapperList& images)>;

    CDocumentTemplate();
    virtual ~CDocumentTemplate() = default;

    // The templates listed and sorted; the working folder made.
    void LoadTemplates();
    INT_PTR GetTemplateCount() const { return m_templates.GetSize(); }
    const CStringArray& GetTemplates() const { return m_templates; }
    const CString& GetWorkingFolder() const { return m_workingFolder; }
    // The file name without extension; "<Unknown Document>" outside the list.
    CString GetTemplateName(INT_PTR index) const;

    void AddTemplateMenu(COCTRLPGraphicButtonListCtrl* list) const;
    void UpdateLabelMenuItem(COCTRLPGraphicButtonListCtrl* list, COLORREF mark) const;

    BOOL SpawnDocumentForImage(INT_PTR index, CKoDicomImageWrapper* wrapper);
    BOOL SpawnDocumentForList(INT_PTR index, CKoDicomImageWrapperList* list, BOOL selectedOnly, BOOL allWhenNone);

    // The saved document's name (before it is made file-safe and unique).
    CString BuildDocumentName(const char* templatePath, const CKoDicomImageWrapper* first) const;
    // "Item<n>.BMP" and "Item<n>.DAT" in the folder.
    BOOL WriteItemFiles(const char* folder, unsigned long number, CKoDicomImageWrapper* wrapper);
    // The text of "Item<n>.DAT", one value per line.
    static CString BuildItemText(const CKoDicomImageWrapper& wrapper);
    BOOL OpenInWordProcessor(const char* document);

    void SetOrderImages(OrderImages order) { m_order = std::move(order); }
    // The document the last spawn made (empty before one got that far).
    const CString& GetLastDocument() const { return m_lastDocument; }

private:
    BOOL SpawnDocument(INT_PTR index, CKoDicomImageWrapperList& images);
    BOOL SaveItemBitmap(const char* path, const class COIPImage* image);

    CStringArray m_templates;
    CString m_workingFolder;
    OrderImages m_order;
    CString m_lastDocument;
};

// The program's one instance.
CDocumentTemplate& TheDocumentTemplates();
