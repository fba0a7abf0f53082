// CFieldPage_BASE: one small page of criteria in a host page's scrolling
// field list (the query page's, the worklist page's). Field pages keep no
// settings of their own: they read the configuration whenever they are
// built or refreshed, and their values live in their controls.
#pragma once

#include <cstdint>

#include "controls/scrollable_options_dialog.h"

class COCTRLPColorStatic;

// Which text or date page of a list a request means.
enum FieldKey : int32_t {
    kFieldKeyNone = 0,
    kFieldKeyAccession = 1,
    kFieldKeyStudyId = 3,
    kFieldKeyStudyDescription = 4,
    kFieldKeyOtherPatientIds = 5,
    kFieldKeyStudyInstanceUid = 6,
    kFieldKeyImageUid = 7,
    kFieldKeyStudyDate = 8,
    kFieldKeyScheduledStationAe = 9,
};

class CFieldPage_BASE : public COCTRLPScrollableOptionsDialog {
public:
    // Posted to the host page, both parameters 0.
    static constexpr UINT kRunQueryMessage = 0x428;
    static constexpr UINT kAccessionScannedMessage = 0x429;
    // The worklist page runs its worklist query on the scanned accession
    // number's message, and on no other.
    static constexpr UINT kRunWorklistQueryMessage = kAccessionScannedMessage;
    // Field pages are 261 dialog units wide; a row is 15 units high.
    static constexpr int kPageWidthUnits = 261;
    static constexpr int kRowUnits = 15;
    static constexpr int kValueLeftUnits = 90;

    CFieldPage_BASE(UINT templateId, CWnd* parent, int32_t fieldKey = kFieldKeyNone);

    BOOL SaveOptions() override { return TRUE; }
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnInitDialog() override;

    // Reloads the choice lists from the configuration and the databases.
    BOOL Refresh() override = 0;
    // Stops pending input timers and remembers pop-up positions.
    virtual void Deactivate() = 0;
    virtual void EnableFields(BOOL dataEntryAllowed, BOOL enable) = 0;
    virtual void ClearFields() = 0;

    // The page that hosts the list (the parent of the page's parent), or the
    // parent when there is no second one.
    CWnd* GetHostPage();
    void PostToHost(UINT message);
    int32_t GetFieldKey() const { return m_fieldKey; }

protected:
    // Dialog units to pixels, from the page's left top.
    CRect Units(int left, int top, int width, int height);
    // Sizes the page for rows of kRowUnits.
    void SizePage(int rows, int widthUnits = kPageWidthUnits);
    // A caption is greyed with the values it names.
    static void EnableCaption(COCTRLPColorStatic& caption, BOOL enable);

    const int32_t m_fieldKey;
};
