// COPPPrintImage: one printed page around one image (or around what an image
// callback draws): a framed title box, a subtitle line, a shaded comment box,
// label and value rows, the image fitted or at its real size and a footer.
// Rows marked as continuation rows go on further pages after the image page.
#pragma once

#include <cstdint>

#include "printing/print_page_frame.h"

class COIPImage;
class COPPPrintImage;

using COPPPrintImageTaggedText = COPPPrintTaggedText;
using OPPPrintImagePageCallback = OPPPrintPageCallback;
using OPPPrintImageImageCallback = void (*)(COPPPrintImage* page, CDC* dc, const CRect& area, uint32_t value);

class COPPPrintImage : public COPPPrintPageFrame {
public:
    static constexpr int kFontCount = 6;

    COPPPrintImage();
    ~COPPPrintImage();

    void AddTaggedText(const char* label, const char* value, int continuation);
    // A row of the image page.
    void AddTaggedText(const char* label, const char* value) { AddTaggedText(label, value, 0); }
    // The caller keeps the image alive until printing ends.
    void SetImage(COIPImage* image) { m_image = image; }
    void SetImageCallback(OPPPrintImageImageCallback function, uint32_t value);
    void SetScaleMode(int mode) { m_scaleMode = mode; }  // 0 fit, 1 real size
    void SetImageAreaPercent(uint32_t percent);
    void SetImageAlignment(uint32_t flags);
    void SetKeepDocumentOpen() { m_keepDocumentOpen = TRUE; }

    uint32_t GetImageAreaPercent() const { return m_imageAreaPercent; }
    uint32_t GetImageAlignment() const { return m_imageAlignment; }

    // FALSE with the translated reason in OSPLastError; nothing is sent to
    // the printer then.
    BOOL Print(CDC* dc, const char* documentName);
    void Reset();

private:
    void Layout(CDC* dc);
    void DrawImageArea(CDC* dc);
    unsigned long CountContinuationPages(CDC* dc);
    void PrintContinuationRows(CDC* dc);

    COPPPrintRows m_continuationRows;
    COIPImage* m_image = nullptr;
    uint32_t m_imageAlignment = 36;
    OPPPrintImageImageCallback m_imageCallback = nullptr;
    uint32_t m_imageCallbackValue = 0;
    BOOL m_hasContinuationRows = FALSE;
    uint32_t m_imageAreaPercent = 50;
    int m_scaleMode = 0;
    CRect m_continuationBox;
};
