/*
 * Describes a page of nine check boxes purely as a table for the check box base class, with no
 * loading, saving or click handling of its own here.
 */
#include "preferences/pages/pref_page_interface_misc.h"

using F = CProgramConfigurationFields;

// Each row ties a control id and a caption to the configuration member that holds the option. A
// new option needs a row with an id not used by another row, and pointing two rows at the same
// member would make them compete for one value.
CPrefPageInterface_Misc::CPrefPageInterface_Misc()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageInterface_Misc", "Miscellaneous Interface Options",
          {
              // The "*" of the shared file is part of this caption's own text.
              {IDC_DESCRIPTIVE_MODALITIES, "Use descriptive modality names*", &F::m_descriptiveModalityNames},
              {IDC_TOOLBAR_STYLE, "Use toolbar style control with viewing images", &F::m_useToolbarStyleViewing},
              {IDC_PATIENT_INFORMATION, "Display patient/image information on view image screen",
               &F::m_displayViewImageInformation},
              {IDC_ENHANCE_THUMBNAILS, "Apply Auto-Enhancements on thumbnail images to speed up display",
               &F::m_autoEnhanceThumbnails},
              {IDC_VERTICAL_TOOLBARS, "Display image toolbars vertically", &F::m_verticalImageToolbars},
              {IDC_HORIZONTAL_IMAGE_BAR, "Display ImageBar horizontally", &F::m_imageBarHorizontal},
              {IDC_ENHANCEMENTS_IN_FILTER_MENU, "Add Auto-Enhancements to the RTF menu",
               &F::m_autoEnhancementsInFilterMenu},
              {IDC_REVERSE_BOTTOM_TEETH, "List bottom teeth in the reverse order", &F::m_listLowerTeethReversed},
              {IDC_TILE_BORDERS, "Draw layout tile borders", &F::m_drawTileBorders},
          })
{
}
