// The time and date label: a text label whose text is the moment it was
// placed, formatted by nine options, its box always fitted to the text.
#pragma once

#include <string>

#include "annotations/label_text.h"

constexpr uint32_t kLabelTimeDateSignature = 0xAEBEEDAEu;
constexpr uint32_t kLabelTimeDateVersion = 0x00020001u;
// Records of this older version hold one format style instead of options.
constexpr uint32_t kLabelTimeDateStyleVersion = 0x00020000u;

enum : uint32_t { kTimeDateBoth = 0, kTimeDateDateOnly = 1, kTimeDateTimeOnly = 2 };

#pragma pack(push, 1)
struct LabelTimeDateRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t moment;  // seconds since 1970 UTC, shown in local time; 0: none
    uint32_t longDate;
    uint32_t parts;
    uint32_t dayFirst;
    uint32_t fullYear;
    uint32_t zeroPadDate;
    uint32_t hours24;
    uint32_t zeroPadHour;
    uint32_t seconds;
    uint32_t weekday;
};
#pragma pack(pop)
static_assert(sizeof(LabelTimeDateRecord) == 48);

// The text of a moment under the options (empty parts for moment 0).
std::string FormatLabelMoment(uint32_t moment, const LabelTimeDateRecord& options);
// The options an old record's style stands for; FALSE for an unknown style.
BOOL LabelTimeDateOptionsOfStyle(uint32_t style, LabelTimeDateRecord& options);

class CLabelTimeDate : public CLabelText {
public:
    CLabelTimeDate();

    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    CLabelObject* Clone() const override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL ShowProperties(const COIPImage* image) override;

    // Sets the text from the moment and options; the box refits when drawn.
    void FormatText();
    const LabelTimeDateRecord& Options() const { return m_options; }
    LabelTimeDateRecord& Options() { return m_options; }

    // The options the next label starts with; kept until the program ends.
    static LabelTimeDateRecord& DefaultOptions();

private:
    LabelTimeDateRecord m_options{};
};
