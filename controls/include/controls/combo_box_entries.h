// The entries of the object combo box: each measures and draws itself.
// Separators, two texts on one line, two word-wrapped texts side by side,
// and a title with an indented description, each with an optional bitmap
// and four user values.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/owner_draw.h"

class COCTRLPComboBox;

class COCTRLPComboBoxEntryBase {
public:
    enum Kind { kSeparator = 0, kSingleLine = 1, kMultipleLine = 2, kTitleDescription = 3 };

    explicit COCTRLPComboBoxEntryBase(int entryKind) : kind(entryKind) {}
    virtual ~COCTRLPComboBoxEntryBase() = default;
    COCTRLPComboBoxEntryBase(const COCTRLPComboBoxEntryBase&) = delete;
    COCTRLPComboBoxEntryBase& operator=(const COCTRLPComboBoxEntryBase&) = delete;

    virtual CSize Measure(COCTRLPComboBox* combo) = 0;
    virtual void Draw(COCTRLPComboBox* combo, const DRAWITEMSTRUCT* item) = 0;
    // The themed face of the selection field; FALSE for a list item.
    virtual BOOL DrawEditFace(COCTRLPComboBox* combo, const DRAWITEMSTRUCT* item);
    virtual CString GetFirstText() const = 0;
    virtual CString GetSecondText() const = 0;
    // Slots 0 to 3; 0 for any other.
    virtual DWORD GetUserValue(int index) const;

    DWORD userValues[4]{};
    int kind;
};

class COCTRLPComboBoxEntrySeparator : public COCTRLPComboBoxEntryBase {
public:
    explicit COCTRLPComboBoxEntrySeparator(int separatorMargin = 5)
        : COCTRLPComboBoxEntryBase(kSeparator), margin(separatorMargin)
    {
    }
    // The client width by 2 × margin + 2.
    CSize Measure(COCTRLPComboBox* combo) override;
    // An etched line across the middle; no highlight.
    void Draw(COCTRLPComboBox* combo, const DRAWITEMSTRUCT* item) override;
    CString GetFirstText() const override { return CString(); }
    CString GetSecondText() const override { return CString(); }

    int margin;
};

class COCTRLPComboBoxEntryDualTextBase : public COCTRLPComboBoxEntryBase {
public:
    static constexpr COLORREF kDefaultColor = 0x800000;

    explicit COCTRLPComboBoxEntryDualTextBase(int entryKind);

    virtual BOOL SetIconById(UINT resourceId, COLORREF transparent);
    virtual BOOL SetIcon(LPCTSTR resourceName, COLORREF transparent);
    virtual BOOL SetIconBitmap(std::unique_ptr<CBitmap> picture, COLORREF transparent);
    virtual void SetFirst(LPCTSTR text, COLORREF colour, const LOGFONT& font);
    virtual void SetFirst(LPCTSTR text, COLORREF colour, std::unique_ptr<CFont> font);
    virtual void SetSecond(LPCTSTR text, COLORREF colour, const LOGFONT& font);
    virtual void SetSecond(LPCTSTR text, COLORREF colour, std::unique_ptr<CFont> font);
    virtual void SetFirstText(LPCTSTR text, COLORREF colour);
    virtual void SetSecondText(LPCTSTR text, COLORREF colour);
    // Height 0: the width field holds tenths of a point.
    virtual BOOL SetFirstFont(LOGFONT font);
    virtual void SetFirstFont(std::unique_ptr<CFont> font);
    virtual BOOL SetSecondFont(LOGFONT font);
    virtual void SetSecondFont(std::unique_ptr<CFont> font);
    virtual void SetFirstBold(BOOL bold);
    virtual void SetSecondBold(BOOL bold);
    virtual void SetFirstColor(COLORREF colour) { firstColor = colour; }
    virtual void SetSecondColor(COLORREF colour) { secondColor = colour; }

    CString GetFirstText() const override { return firstText; }
    CString GetSecondText() const override { return secondText; }
    CSize Measure(COCTRLPComboBox* combo) override;
    void Draw(COCTRLPComboBox* combo, const DRAWITEMSTRUCT* item) override;

    // Where the bitmap and texts go in the layout rectangle (client or item
    // coordinates); the content's height from the layout top.
    struct Layout {
        CRect bitmap, first, second;
        int height = 0;
    };
    Layout ComputeLayout(const CRect& area) const;

    std::unique_ptr<CBitmap> bitmap;
    BITMAP bitmapInfo{};
    COLORREF transparentColor = 0xFFFFFFFF;
    CString firstText;
    COLORREF firstColor = kDefaultColor;
    std::unique_ptr<CFont> firstFont;
    CString secondText;
    COLORREF secondColor = kDefaultColor;
    std::unique_ptr<CFont> secondFont;

protected:
    virtual void LayoutTexts(int start, int right, int top, Layout& layout) const = 0;
};

class COCTRLPComboBoxEntryDualSingleLineString : public COCTRLPComboBoxEntryDualTextBase {
public:
    COCTRLPComboBoxEntryDualSingleLineString() : COCTRLPComboBoxEntryDualTextBase(kSingleLine) {}

protected:
    void LayoutTexts(int start, int right, int top, Layout& layout) const override;
};

class COCTRLPComboBoxEntryDualMultipleLineString : public COCTRLPComboBoxEntryDualTextBase {
public:
    COCTRLPComboBoxEntryDualMultipleLineString() : COCTRLPComboBoxEntryDualTextBase(kMultipleLine) {}
    // Kept within 0.1 .. 0.9.
    virtual void SetWidthRatio(double ratio);

    double widthRatio = 0.5;

protected:
    void LayoutTexts(int start, int right, int top, Layout& layout) const override;
};

class COCTRLPComboBoxEntryTitleDescription : public COCTRLPComboBoxEntryDualTextBase {
public:
    COCTRLPComboBoxEntryTitleDescription() : COCTRLPComboBoxEntryDualTextBase(kTitleDescription) {}

protected:
    void LayoutTexts(int start, int right, int top, Layout& layout) const override;
};
