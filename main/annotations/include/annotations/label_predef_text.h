// The predefined text label: a text label whose text is a stock phrase
// picked from the program's phrase list, which the same dialog maintains.
#pragma once

#include <vector>

#include "annotations/label_text.h"

constexpr uint32_t kLabelPredefTextSignature = 0xAEBEEDFFu;

#pragma pack(push, 1)
struct LabelPredefTextRecord {
    uint32_t signature;
    uint32_t version;
};
#pragma pack(pop)
static_assert(sizeof(LabelPredefTextRecord) == 8);

// The stock phrases, in insertion order; in memory only, empty at start.
class CLabelPredefTextDatabase {
public:
    virtual ~CLabelPredefTextDatabase() = default;
    // The first phrase equal to the text ignoring case, or -1.
    virtual int FindPhrase(const char* text) const;
    virtual int GetCount() const;
    virtual BOOL IsModified() const;
    virtual void SetModified(BOOL modified);
    // "" for an index outside the list.
    virtual CString GetPhrase(int index) const;
    // Replaces a phrase equal ignoring case, else appends.
    virtual BOOL AddPhrase(const char* text);
    virtual void RemovePhrase(int index);
    virtual void RemovePhraseText(const char* text);
    virtual void RemoveAll();

private:
    std::vector<CString> m_phrases;
    BOOL m_modified = FALSE;
};

// The program's one list; InstallAnnotations makes it.
CLabelPredefTextDatabase& ThePredefTextDatabase();

class CLabelPredefText : public CLabelText {
public:
    CLabelPredefText();

    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    CLabelObject* Clone() const override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL ShowProperties(const COIPImage* image) override;

    static LabelPredefTextRecord& DefaultRecord();

private:
    LabelPredefTextRecord m_predef{kLabelPredefTextSignature, kLabelRecordVersion};
};
