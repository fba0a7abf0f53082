// The capture messages box: before an exposure for a worklist entry, the
// entry's procedure and the patient's allergies, alerts, special needs and
// pregnancy in a modeless, top-most, resizable list; its first entry
// dismisses it. One box at a time; it reappears where the operator left the
// last one.
#pragma once

#include "Ko/DicomDataset.h"
#include "controls/graphic_button_list.h"
#include "platform/ui/dialog.h"

class CCaptureMessagesDlg : public CDialog {
public:
    static constexpr UINT IDD = 250;
    static constexpr UINT IDC_LIST = 1544;
    static constexpr UINT kAcknowledgeId = 1;

    explicit CCaptureMessagesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    // Both only hide the box.
    void OnOK() override;
    void OnCancel() override;

    // Appends an entry: an information (blue) or warning (red) message.
    void AddMessage(const char* heading, const char* text, bool warning);
    // The acknowledgement at the top, above a separator.
    void AddAcknowledgement();

    COCTRLPGraphicButtonListCtrl& GetList() { return m_list; }

protected:
    void CreateControls() override;

private:
    void RecordRect();

    COCTRLPGraphicButtonListCtrl m_list;
    LOGFONT m_headingFont{}, m_textFont{};
};

class CCaptureMessagesBox {
public:
    ~CCaptureMessagesBox();
    // Closes any box, then shows one when the option is on and the dataset
    // has something to say.
    void Show(const Ko::Dicom::Dataset* dataset);
    void Close();

    CCaptureMessagesDlg* GetDialog() const { return m_dialog; }
    // The screen rectangle of the last box, empty before the first. It is
    // kept in the workstation's configuration, so that the box opens where
    // the operator left it also after the program starts again.
    CRect GetRememberedRect() const;
    void Remember(const CRect& rect);

private:
    CCaptureMessagesDlg* m_dialog = nullptr;
};

extern CCaptureMessagesBox theCaptureMessagesBox;

// A requested procedure or scheduled step description, allergies, medical
// alerts, special needs, or a pregnancy status of 2, 3 or 4.
BOOL HasCaptureMessages(const Ko::Dicom::Dataset& dataset);
