// An owner-drawn combo box whose items are entry objects that measure and
// draw themselves (combo_box_entries.h), with type-ahead selection by the
// entries' first texts. The combo box owns its entries.
#pragma once

#include "controls/combo_box_entries.h"
#include "platform/ui/combo_box.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/themed_drawing.h"
#include "utility_ui/window_timer.h"

class COCTRLPComboBox : public CComboBox {
public:
    static constexpr UINT kTypeAheadMs = 2000;
    static constexpr UINT kMouseEnter = 0x2A4;

    // The texts, picture and values of a text entry, in one record.
    struct EntryValues {
        CString firstText;
        CString secondText;
        UINT bitmapId = 0;
        COLORREF transparent = 0xFFFFFFFF;
        DWORD userValue0 = 0;
        DWORD userValue1 = 0;
        double widthRatio = 0.5;  // the word-wrapped kind only
    };

    COCTRLPComboBox();
    ~COCTRLPComboBox() override;

    // Always owner-drawn with variable heights.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL DestroyWindow() override;

    // Takes the entry; -1 (the entry deleted) when it cannot be added.
    int AddEntry(COCTRLPComboBoxEntryBase* entry);
    COCTRLPComboBoxEntrySeparator* AddSeparator(int margin);
    COCTRLPComboBoxEntryDualSingleLineString* AddDualSingleLineEntry(int* index, LPCTSTR first, LPCTSTR second,
                                                                     UINT bitmapId, COLORREF transparent,
                                                                     DWORD value0, DWORD value1);
    COCTRLPComboBoxEntryDualMultipleLineString* AddDualMultipleLineEntry(int* index, LPCTSTR first, LPCTSTR second,
                                                                         UINT bitmapId, COLORREF transparent,
                                                                         DWORD value0, DWORD value1, double ratio);
    COCTRLPComboBoxEntryTitleDescription* AddTitleDescriptionEntry(int* index, LPCTSTR first, LPCTSTR second,
                                                                   UINT bitmapId, COLORREF transparent,
                                                                   DWORD value0, DWORD value1);
    COCTRLPComboBoxEntryDualSingleLineString* AddDualSingleLineEntryEx(EntryValues values);
    COCTRLPComboBoxEntryDualMultipleLineString* AddDualMultipleLineEntryEx(EntryValues values);
    COCTRLPComboBoxEntryTitleDescription* AddTitleDescriptionEntryEx(EntryValues values);

    COCTRLPComboBoxEntryBase* GetEntry(int index) const;
    // -1 for a bad index or a slot above 3, 0 without an entry.
    long GetEntryValue(int index, int which) const;
    long GetItemValue(int index) const { return GetEntryValue(index, 0); }
    long GetSelectedEntryValue(int which, long fallback) const;
    long GetSelectedValue(long fallback) const { return GetSelectedEntryValue(0, fallback); }
    int GetItemText(int index, CString& text) const;
    CString GetSelectedText() const;
    int FindPrefix(int start, LPCTSTR text, bool caseSensitive) const;
    int FindText(int start, LPCTSTR text) const;
    int FindSecondText(int start, LPCTSTR text) const;
    int FindValue(int start, DWORD value, COCTRLPComboBoxEntryBase** entry) const;
    int SelectByText(int start, LPCTSTR text);
    int SelectBySecondText(int start, LPCTSTR text);
    BOOL SelectByValue(int start, DWORD value);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    int CompareItem(LPCOMPAREITEMSTRUCT item) override;
    void DeleteItem(LPDELETEITEMSTRUCT item) override;

    bool IsMouseInside() const { return mouseTracker.IsTracking() != FALSE; }

    int extraItemHeight = 4;
    CString typeAhead;
    COSPTimer typeAheadTimer;
    COSPMouseTracker mouseTracker;
    COSPThemeHelper theme;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;

private:
    template <class Entry>
    Entry* AddTextEntry(Entry* entry, int* index, LPCTSTR first, LPCTSTR second, UINT bitmapId, COLORREF transparent,
                        DWORD value0, DWORD value1);
    int Find(int start, const std::function<bool(const COCTRLPComboBoxEntryBase&)>& match) const;
    void SelectFound(int index);
};
