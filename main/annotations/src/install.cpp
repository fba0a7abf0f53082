#include "annotations/install.h"

#include "annotations/implant_library.h"
#include "annotations/label_angle.h"
#include "annotations/label_arrow.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_callout.h"
#include "annotations/label_defaults.h"
#include "annotations/label_ellipse.h"
#include "annotations/label_four_point.h"
#include "annotations/label_graphic.h"
#include "annotations/label_implant.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_measurement.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "annotations/label_relative_angle.h"
#include "annotations/label_predef_text.h"
#include "annotations/label_text.h"
#include "annotations/legacy_menu.h"
#include "configuration/program_configuration.h"
#include "shell/main_pages.h"
#include "shell/startup_steps.h"

namespace qm::annotations {

namespace {

CLabelManagerImg* MakeManager(ILabelManagerOwner* owner)
{
    return new (std::nothrow) CLabelManagerImg(owner);
}

}  // namespace

void InstallAnnotations()
{
    SetLabelManagerFactory(&MakeManager);
    TheLegacyMenu();  // the one style menu, made before any dialog asks for it
    ThePredefTextDatabase();  // the one phrase list, empty until the user adds phrases
    SetLabelDefaultsHolder(kDefaultsLine, {&CLabelLine::LoadClassDefaults, &CLabelLine::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsPencil,
                           {&CLabelPencil::LoadClassDefaults, &CLabelPencil::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsEllipse,
                           {&CLabelEllipse::LoadClassDefaults, &CLabelEllipse::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsRectangle,
                           {&CLabelRectangle::LoadClassDefaults, &CLabelRectangle::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsArrow, {&CLabelArrow::LoadClassDefaults, &CLabelArrow::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsCallout,
                           {&CLabelCallout::LoadClassDefaults, &CLabelCallout::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsImplant,
                           {&CLabelImplant::LoadClassDefaults, &CLabelImplant::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsAngle, {&CLabelAngle::LoadClassDefaults, &CLabelAngle::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsBisectingLine, {&CLabelBisectingLine::LoadClassDefaults,
                                                    &CLabelBisectingLine::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsFourPointBisection, {&CLabelFourPointBisection::LoadClassDefaults,
                                                         &CLabelFourPointBisection::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsRelativeAngle, {&CLabelRelativeAngle::LoadClassDefaults,
                                                    &CLabelRelativeAngle::SaveClassDefaults, nullptr});
    SetLabelDefaultsHolder(kDefaultsMeasurement, {&CLabelMeasurement::LoadClassDefaults,
                                                  &CLabelMeasurement::SaveClassDefaults,
                                                  &CLabelMeasurement::PrepareClassDefaults});
    SetLabelDefaultsHolder(kDefaultsGraphic,
                           {&CLabelGraphic::LoadClassDefaults, &CLabelGraphic::SaveClassDefaults, nullptr});
    // Time and date and predefined text labels share the text kind's block.
    SetLabelDefaultsHolder(kDefaultsText, {&CLabelText::LoadClassDefaults, &CLabelText::SaveClassDefaults, nullptr});

    // The catalogue is read at start-up; its entries go with the process.
    qm::shell::SetStartupStepAction(qm::shell::kImplantLibraryStep, [] { LoadImplantLibrary(); });
    // The defaults file beside the station's configuration file: read at
    // start-up, written when the main dialog closes.
    qm::shell::SetStartupStepAction(qm::shell::kLabelDefaultsStep, [] {
        LoadLabelDefaults(LabelDefaultsPath(theConfiguration.GetConfigurationFilePath()));
    });
    qm::shell::GetMainDialogTeardownSlots().saveLabelDefaults = [] {
        SaveLabelDefaults(LabelDefaultsPath(theConfiguration.GetConfigurationFilePath()));
    };
}

}  // namespace qm::annotations
