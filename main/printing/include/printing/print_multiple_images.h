// COPPPrintMultipleImages: a series of images as pages of stacked cells under
// the shared page frame: every cell holds its image on the left and, on the
// right, a caption and two lists of label and value rows about that image.
// Images per page (3 at first) decide the page count; the last page's cells
// share the whole image area among the images left.
#pragma once

#include <cstdint>

#include "printing/print_page_frame.h"

class COIPImage;

using COPPPrintMultipleImagesTaggedText = COPPPrintTaggedText;

struct COPPPrintMultipleImagesImageEntry {
    COPPPrintMultipleImagesImageEntry() = default;
    ~COPPPrintMultipleImagesImageEntry();
    COPPPrintMultipleImagesImageEntry(const COPPPrintMultipleImagesImageEntry&) = delete;
    COPPPrintMultipleImagesImageEntry& operator=(const COPPPrintMultipleImagesImageEntry&) = delete;

    COIPImage* image = nullptr;
    CString caption;
    BOOL ownsImage = FALSE;  // the entry deletes the image
    COPPPrintRows list1;
    COPPPrintRows list2;
};

class COPPPrintMultipleImages : public COPPPrintPageFrame {
public:
    static constexpr int kFontCount = 9;
    static constexpr int kCaptionFont = 6;
    static constexpr int kList1Font = 7;
    static constexpr int kList2Font = 8;

    COPPPrintMultipleImages();
    ~COPPPrintMultipleImages();

    void AddTaggedText(const char* label, const char* value) { AddRow(m_rows, label, value); }
    // An image not owned must outlive the printing.
    COPPPrintMultipleImagesImageEntry* AddImage(COIPImage* image, const char* caption, BOOL ownsImage);
    void AddImageTaggedText(COPPPrintMultipleImagesImageEntry* entry, const char* label, const char* value);
    void AddImageTaggedText2(COPPPrintMultipleImagesImageEntry* entry, const char* label, const char* value);
    void SetImagesPerPage(unsigned long count) { m_imagesPerPage = count == 0 ? 1 : count; }

    unsigned long GetImagesPerPage() const { return m_imagesPerPage; }
    INT_PTR GetImageCount() const { return m_entries.GetSize(); }
    // The cells of the last page printed (device units).
    const CArray<CRect, const CRect&>& GetLastPageCells() const { return m_lastCells; }

    // Every print ends its document. FALSE with the translated reason in
    // OSPLastError; nothing is sent to the printer then.
    BOOL Print(CDC* dc, const char* documentName);
    void Reset();

private:
    void DrawCell(CDC* dc, COPPPrintMultipleImagesImageEntry& entry, const CRect& cell);
    void DrawPageTexts(CDC* dc);

    CArray<COPPPrintMultipleImagesImageEntry*, COPPPrintMultipleImagesImageEntry*> m_entries;
    COLORREF m_cellFrame = RGB(128, 128, 128);
    unsigned long m_imagesPerPage = 3;
    uint32_t m_imageAreaPercent = 85;
    uint32_t m_imagePartPercent = 60;
    CArray<CRect, const CRect&> m_lastCells;
};
