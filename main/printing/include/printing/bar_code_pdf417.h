// COPPBarCodePDF417: a PDF417 bar code in text compaction, drawn straight
// into a device context with lines one device pixel wide. Text is compacted
// as it is set; the symbol (length descriptor, data, pads, Reed-Solomon error
// correction) is built when it is first measured or drawn.
#pragma once

#include <vector>

#include "platform/afx.h"
#include "platform/ui/dc.h"

class COPPBarCodePDF417 {
public:
    enum SubMode { Alpha = 0, Lower = 1, Mixed = 2, Punctuation = 3 };

    COPPBarCodePDF417();

    void Reset();
    void SetRowHeight(CDC* dc, double inches);
    // Appends to what earlier calls set; a second call continues in the
    // sub-mode (and with the half codeword) where the first one ended.
    void SetText(const CString& text);
    void SetColumns(int count);
    int GetModuleWidth(int availableWidth);
    CSize GetSize(int availableWidth);
    BOOL Draw(CDC* dc, int x, int y, int availableWidth);

    const std::vector<int>& GetTextCodewords() const { return m_textCodewords; }
    // Empty until the symbol is built.
    const std::vector<int>& GetSymbolCodewords() const { return m_symbolCodewords; }
    int GetRows() const;
    int GetErrorCorrectionLevel() const { return m_errorLevel; }
    int GetErrorCorrectionCount() const { return m_errorCount; }
    int GetPadCount() const { return m_padCount; }
    int GetRowHeight() const { return m_rowHeight; }

    // The Reed-Solomon error correction codewords of a level (0 to 8) over
    // the codewords, first to be written first.
    static std::vector<int> ErrorCorrection(const std::vector<int>& codewords, int level);
    // The 17-module bar pattern of a codeword (below 929) in cluster 0, 3 or 6.
    static unsigned int Pattern(int cluster, int codeword);

    COLORREF m_barColor = RGB(0, 0, 0);
    COLORREF m_backgroundColor = RGB(255, 255, 255);

private:
    void Build();
    void WriteValue(int value);
    bool IsBuilt() const { return !m_symbolCodewords.empty(); }

    int m_rowHeight = 10;
    int m_dataColumns = 0;
    std::vector<int> m_textCodewords;
    SubMode m_subMode = Alpha;
    SubMode m_shiftReturn = Alpha;
    bool m_shifted = false;
    int m_pendingValue = 0;
    bool m_hasPending = false;
    std::vector<int> m_symbolCodewords;
    int m_symbolColumns = 1;
    int m_dataLength = 0;
    int m_errorCount = 0;
    int m_errorLevel = 0;
    int m_padCount = 0;
};
