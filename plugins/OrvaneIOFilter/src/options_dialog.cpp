/*
 * Lets the user edit the filter's settings in a dialog whose controls are built in code.
 * CreateControls lays out invisible placeholder boxes and the four buttons, and OnInitDialog then
 * puts a slider or mask strip at each placeholder. LoadControls and StoreControls are the two
 * directions between a Settings value and the controls. Edits stay in the controls until OK or Set
 * Defaults stores them in the configuration.
 */
#include "orvane_io_filter/options_dialog.h"

#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace orvane_io_filter {
namespace {

constexpr DWORD kControlStyle = 0x52000000;  // child, visible, clip children
constexpr UINT kAllSliderParts = COCTRLPSliderValueEntry::kLabel | COCTRLPSliderValueEntry::kSlider |
                                 COCTRLPSliderValueEntry::kValueEdit | COCTRLPSliderValueEntry::kRangeText;
// Sections and noise have only a size, so their strips stop here; the two masks that also carry a
// factor use kMaskAllParts.
constexpr DWORD kMaskWithLabel = OCTRLP_MASK_SIZE_LABEL | OCTRLP_MASK_SIZE_BOX;
constexpr DWORD kMaskAllParts = kMaskWithLabel | OCTRLP_MASK_FACTOR_LABEL | OCTRLP_MASK_FACTOR_SLIDER |
                                OCTRLP_MASK_FACTOR_VALUE;
// The mask strip's size label (the control library's child id).
constexpr UINT kMaskSizeLabelId = 101;

// The id does double duty: it names the placeholder box, and with kControlIdOffset added it
// becomes the id of the real control put there, so the two never share one.
struct Place {
    UINT id;
    int x, y, width, height;
};
// The template's hidden group boxes, top to bottom, in dialog units.
constexpr Place kPlaces[] = {
    {COptionsDlg::kPreGammaPlace, 10, 5, 350, 20},     {COptionsDlg::kBlackPlace, 10, 30, 350, 20},
    {COptionsDlg::kWhitePlace, 10, 60, 350, 20},       {COptionsDlg::kSectionsPlace, 10, 95, 350, 20},
    {COptionsDlg::kHistogramPlace, 10, 120, 350, 20},  {COptionsDlg::kNoisePlace, 10, 155, 350, 20},
    {COptionsDlg::kDefinitionPlace, 10, 185, 350, 20}, {COptionsDlg::kGammaPlace, 10, 210, 350, 20},
    {COptionsDlg::kPostSharpeningPlace, 10, 240, 350, 20},
};

// The pairs a mask that cannot be read from its box is stored as. Post
// Sharpening's is 21 x 21, not its 9 x 9 default.
constexpr SIZE kSectionsFallback{15, 15}, kNoiseFallback{5, 5}, kDefinitionFallback{21, 21},
    kPostSharpeningFallback{21, 21};

void CreateMask(COCTRLPMaskOperation& mask, UINT place, CWnd* dialog, DWORD parts, const char* label)
{
    mask.CreateAtControl(static_cast<int>(place), dialog, place + COptionsDlg::kControlIdOffset, kControlStyle, 0,
                         parts);
    // The strip's own label names the setting, not "Mask Size:".
    if (CWnd* sizeLabel = mask.GetDlgItem(kMaskSizeLabelId)) {
        sizeLabel->SetWindowText(OSPTranslate(label));
        mask.Layout();
    }
    mask.SetMaskSizeEditable(TRUE);
    mask.ResetMaskSizes();
}

SIZE ReadMask(COCTRLPMaskOperation& mask, SIZE fallback)
{
    int width = 0, height = 0;
    mask.GetMaskSize(&width, &height, fallback.cx, fallback.cy, nullptr);
    return SIZE{width, height};
}

}  // namespace

// A null name becomes an empty string, which leaves the caption as " Options".
COptionsDlg::COptionsDlg(CConfiguration& configuration, const char* internalName, CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_configuration(configuration), m_internalName(internalName ? internalName : "")
{
    SetTemplateStyle(0x80C800C8);
}

// The placeholders and buttons made here must exist before OnInitDialog sets the bitmaps and
// creates controls in place.
void COptionsDlg::CreateControls()
{
    CRect client(0, 0, 367, 308);
    // Dialog units depend on the dialog's font, so each rectangle is converted to pixels before
    // use.
    MapDialogRect(client);
    SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        const Place& place = kPlaces[i];
        // CRect takes right and bottom edges, not a size: the black row (10, 30, 350, 20) becomes
        // (10, 30, 360, 50).
        CRect r(place.x, place.y, place.x + place.width, place.y + place.height);
        MapDialogRect(r);
        m_places[i].Create("", WS_CHILD | BS_GROUPBOX, r, this, place.id);
    }
    struct ButtonPlace {
        COCTRLPBitmapButton* button;
        UINT id;
        int x;
        const char* text;
    };
    const ButtonPlace buttons[] = {{&m_defaults, kDefaultsId, 5, "Defaults"},
                                   {&m_setDefaults, kSetDefaultsId, 95, "Set Defaults"},
                                   {&m_ok, IDOK, 185, "OK"},
                                   {&m_cancel, IDCANCEL, 274, "Cancel"}};
    for (const ButtonPlace& b : buttons) {
        // The buttons share one size and row; Cancel, the rightmost, spans 274 to 360 and ends at
        // 301 down, inside the 367 x 308 area.
        CRect r(b.x, 275, b.x + 86, 275 + 26);
        MapDialogRect(r);
        b.button->Create(b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (b.id == IDOK ? BS_DEFPUSHBUTTON : 0), r, this,
                         b.id);
    }
    // OK and Cancel use the standard dialog ids; these two have ids of their own and need explicit
    // handlers.
    MapCommand(kDefaultsId, [this] { OnDefaults(); });
    MapCommand(kSetDefaultsId, [this] { OnSetDefaults(); });
}

BOOL COptionsDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // The sliders and mask strips do not exist yet, so their labels go through OSPTranslate one by
    // one below.
    OSPTranslateWindow(this);
    CString caption;
    caption.Format("%s Options", static_cast<const char*>(m_internalName));
    SetWindowText(caption);

    m_ok.SetBitmap(10001, RGB(192, 192, 192));
    m_cancel.SetBitmap(10002, RGB(192, 192, 192));
    m_defaults.SetBitmap(10003, RGB(255, 0, 255));
    m_setDefaults.SetBitmap(10003, RGB(255, 0, 255));

    // The label is set before the control is created at its placeholder.
    auto slider = [this](COCTRLPSliderValueEntry& entry, UINT place, const char* label) {
        entry.SetLabel(OSPTranslate(label));
        entry.CreateInPlace(place, this, place + kControlIdOffset, kControlStyle, 0, kAllSliderParts);
    };
    slider(m_black, kBlackPlace, "Black Compression");
    m_black.SetRange(0, 50);
    slider(m_white, kWhitePlace, "White Compression");
    m_white.SetRange(0, 50);
    CreateMask(m_sections, kSectionsPlace, this, kMaskWithLabel, "Operation Sections");
    slider(m_histogram, kHistogramPlace, "Histogram Factor");
    m_histogram.SetRange(0.0, 10.0);
    CreateMask(m_noise, kNoisePlace, this, kMaskWithLabel, "Noise Adjustment");
    CreateMask(m_definition, kDefinitionPlace, this, kMaskAllParts, "Definition Enhancement");
    m_definition.SetFactorRange(1, 100);
    slider(m_gamma, kGammaPlace, "Gamma");
    // The lower bound stays above zero because a gamma is used as a divisor: ApplyGamma raises
    // values to 1 / gamma, which at 0.001 is a power of 1000.
    m_gamma.SetRange(0.001, 10.0);
    slider(m_preGamma, kPreGammaPlace, "Pre-processing Gamma");
    m_preGamma.SetRange(0.001, 10.0);
    CreateMask(m_postSharpening, kPostSharpeningPlace, this, kMaskAllParts, "Post Sharpening");
    m_postSharpening.SetFactorRange(0, 100);

    // This comes last, since every control must exist and have its range before it is given a
    // value.
    LoadControls(m_configuration.settings);
    return TRUE;
}

// Only the controls change here, so any Settings can be shown, the built-in defaults included,
// without touching the configuration.
void COptionsDlg::LoadControls(const Settings& s)
{
    m_black.SetPosition(s.blackCompression);
    m_white.SetPosition(s.whiteCompression);
    m_histogram.SetValue(s.histogramFactor);
    m_gamma.SetValue(s.gamma);
    m_preGamma.SetValue(s.preprocessingGamma);
    m_sections.SetMaskSize(s.operationSections.cx, s.operationSections.cy);
    m_noise.SetMaskSize(s.noiseMask.cx, s.noiseMask.cy);
    m_definition.SetMaskSize(s.definitionMask.cx, s.definitionMask.cy);
    m_definition.SetFactor(s.definitionFactor);
    m_postSharpening.SetMaskSize(s.postSharpeningMask.cx, s.postSharpeningMask.cy);
    m_postSharpening.SetFactor(s.postSharpeningFactor);
}

// For the black and white positions and the two mask factors, the value already in s is handed
// over as the fallback. Masks use the fixed pairs above instead, whatever s held before.
void COptionsDlg::StoreControls(Settings& s)
{
    s.blackCompression = m_black.GetPosition(s.blackCompression);
    s.whiteCompression = m_white.GetPosition(s.whiteCompression);
    s.histogramFactor = static_cast<float>(m_histogram.GetValue());
    s.gamma = m_gamma.GetValue();
    s.preprocessingGamma = m_preGamma.GetValue();
    s.operationSections = ReadMask(m_sections, kSectionsFallback);
    s.noiseMask = ReadMask(m_noise, kNoiseFallback);
    s.definitionMask = ReadMask(m_definition, kDefinitionFallback);
    s.definitionFactor = m_definition.GetFactor(s.definitionFactor);
    s.postSharpeningMask = ReadMask(m_postSharpening, kPostSharpeningFallback);
    s.postSharpeningFactor = m_postSharpening.GetFactor(s.postSharpeningFactor);
}

void COptionsDlg::OnOK()
{
    // The values are read while the controls still exist, before the dialog ends.
    StoreControls(m_configuration.settings);
    EndDialog(IDOK);
}

void COptionsDlg::OnDefaults()
{
    // The translated text is passed as an argument to "%s", so a percent sign in a translation is
    // not taken as a format.
    if (!OSPMessageBoxYesNo(OSPTranslate("Reset To Defaults"), "%s",
                            static_cast<const char*>(
                                OSPTranslate("Are you sure you want to set these options back to their defaults?"))))
        return;
    // A saved defaults file takes precedence; if there is none, or loading it fails, the built-in
    // defaults are shown instead.
    if (m_configuration.DefaultFileExists() && m_configuration.LoadDefault()) {
        LoadControls(m_configuration.settings);
        return;
    }
    // The built-in values reach only the controls and are stored when the user confirms with OK or
    // Set Defaults.
    LoadControls(Settings::Defaults());
}

void COptionsDlg::OnSetDefaults()
{
    const CString caption = OSPTranslate("Set Defaults");
    if (!OSPMessageBoxYesNo(caption, "%s",
                            static_cast<const char*>(
                                OSPTranslate("Are you sure you want to set the default options to these values?"))))
        return;
    // The second question appears only when a defaults file would be overwritten; refusing either
    // one leaves both the file and the settings unchanged.
    if (m_configuration.DefaultFileExists() &&
        !OSPMessageBoxYesNo(caption, "%s",
                            static_cast<const char*>(OSPTranslate("Defaults have already been set.  Are you sure you "
                                                                  "want to overwrite the defaults with these values?"))))
        return;
    // SaveAsDefault takes no values of its own, so the controls must be stored in the
    // configuration first. The current settings therefore change too, and the dialog stays open.
    StoreControls(m_configuration.settings);
    m_configuration.SaveAsDefault();
}

}  // namespace orvane_io_filter
