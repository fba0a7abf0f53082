/*
 * Replaces tags such as <PATIENTNAME> or <DATE> in printed text with values from an image, a list
 * of images or the running session. One shared COSPStringReplacer holds the tags and their current
 * values. RegisterReplaceableStrings loads the tag names; each replace function then clears the
 * old values, sets the general ones, adds those of its image or patient, and applies the result to
 * the caller's text in place. As the values are shared state, one replacement must finish before
 * the next begins.
 */
#include "printing/replaceable_strings.h"

#include "controls/teeth_selection_functions.h"
#include "databases/permissions.h"
#include "databases/users.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/patient_study_summaries.h"
#include "dicom_adapters/teeth_coding.h"
#include "platform/ole_date_time.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"

namespace {

// The tags given to the replacer. A new tag needs an entry here, a new count in the assertion
// below, and a SetValue call in the function that supplies its value.
const char* const kTags[] = {
    "<INSTANCENO>",   "<INSTANCENUMBER>",   "<TAKENDATE>",     "<TAKENDATESHORT>", "<TAKENDATELONG>",
    "<TAKENTIME>",    "<TAKENTIME12>",      "<TAKENTIME24>",   "<IMAGETYPE>",      "<BODYPART>",
    "<TEETH>",        "<IMAGECOMMENTS>",    "<SERIESUID>",     "<IMAGEUID>",       "<DATE>",
    "<DATELONG>",     "<DATESHORT>",        "<TIME>",          "<TIME12>",         "<TIME24>",
    "<COMPUTERNAME>", "<USER>",             "<PATIENTNAME>",   "<PATIENTDOB>",     "<PATIENTGENDER>",
    "<PATIENTSEX>",   "<PATIENTID>",        "<PATIENTIDUNMASKED>", "<SPECIES>",    "<BREED>",
    "<STUDYDATE>",    "<STUDYDATESHORT>",   "<STUDYDATELONG>", "<STUDYTIME>",      "<STUDYTIME12>",
    "<STUDYTIME24>",  "<MODALITY>",         "<STUDYID>",       "<STUDYDESCRIPTION>", "<REFERRINGDOCTOR>",
    "<STUDYUID>",
};
static_assert(sizeof kTags / sizeof kTags[0] == 41);

// For 5 March 2024 at 14:30 these give "March 05, 2024", "2024/03/05", "14:30" and "02:30PM", the
// month name and the PM mark depending on the locale.
const char kLong[] = "%B %d, %Y";
const char kShort[] = "%Y/%m/%d";
const char k24[] = "%H:%M";
const char k12[] = "%I:%M%p";

CString FormatDate(DATE date, const char* format)
{
    // Zero stands for "no date" here. As an OLE date it is midnight on 30 December 1899, which
    // would otherwise be printed as if it were real.
    if (date == 0)
        return CString();
    return COleDateTime(date).Format(format);
}

// One date-time under its four groups of tags ("<TAKEN…>", "<STUDY…>", or the general ones).
void SetDateTags(COSPStringReplacer& r, const char* prefix, DATE date)
{
    // The prefix carries the opening bracket and the suffix the closing one: "<TAKEN" with "DATE>"
    // gives "<TAKENDATE>", and "<" with "TIME12>" gives "<TIME12>". The plain DATE and TIME tags
    // repeat the long date and the 24-hour time.
    auto tag = [prefix](const char* suffix) { return CString(prefix) + suffix; };
    const CString dateLong = FormatDate(date, kLong);
    const CString time24 = FormatDate(date, k24);
    r.SetValue(tag("DATE>").GetString(), dateLong.GetString());
    r.SetValue(tag("DATELONG>").GetString(), dateLong.GetString());
    r.SetValue(tag("DATESHORT>").GetString(), FormatDate(date, kShort).GetString());
    r.SetValue(tag("TIME>").GetString(), time24.GetString());
    r.SetValue(tag("TIME24>").GetString(), time24.GetString());
    r.SetValue(tag("TIME12>").GetString(), FormatDate(date, k12).GetString());
}

// Where the program's own users sign in, the operator signed in is the user
// a printout names; the system's account (often a shared or service one) only
// where nobody signs in.
CString PrintedUserName()
{
    // An empty ID falls through to the persistent user's account, and an empty account to the name
    // from OSPGetUserName.
    if (IsUserLoginEnabled() && theUsers.HasCurrentUser()) {
        const CString id = theUsers.GetCurrentUserID();
        if (!id.IsEmpty())
            return id;
    }
    if (const auto* persistent = GetPersistentUser(); persistent != nullptr && !persistent->account.empty())
        return persistent->account.c_str();
    return OSPGetUserName();
}

void SetGeneralValues(COSPStringReplacer& r)
{
    // The clock is read once, so all the general date and time tags of one replacement agree, even
    // around midnight.
    SetDateTags(r, "<", COleDateTime::GetCurrentTime());
    r.SetValue("<COMPUTERNAME>", OSPGetComputerName(TRUE).GetString());
    r.SetValue("<USER>", PrintedUserName().GetString());
}

void SetImageValues(COSPStringReplacer& r, const Ko::Dicom::Dataset& d)
{
    // A DICOM tag is written as group and element in one number: 0x00200013 is group 0020, element
    // 0013, the Instance Number.
    auto text = [&d](uint32_t tag, BOOL all = FALSE) { return GetDicomString(d, tag, all, "; "); };
    const CString instance = text(0x00200013);
    r.SetValue("<INSTANCENO>", instance.GetString());
    r.SetValue("<INSTANCENUMBER>", instance.GetString());
    r.SetValue("<IMAGETYPE>", text(0x00080008, TRUE).GetString());
    r.SetValue("<IMAGECOMMENTS>", text(0x00204000, TRUE).GetString());
    r.SetValue("<SERIESUID>", text(0x0020000E).GetString());
    r.SetValue("<IMAGEUID>", text(0x00080018).GetString());
    r.SetValue("<BODYPART>", text(0x00180015).GetString());
    r.SetValue("<PATIENTNAME>", text(0x00100010).GetString());
    const CString sex = text(0x00100040);
    r.SetValue("<PATIENTGENDER>", sex.GetString());
    r.SetValue("<PATIENTSEX>", sex.GetString());
    const CString id = text(0x00100020);
    r.SetValue("<PATIENTIDUNMASKED>", id.GetString());
    // <PATIENTID> is the masked form; only <PATIENTIDUNMASKED> shows the ID as stored.
    // SetPatientValues keeps the same split, and the two must stay in step.
    r.SetValue("<PATIENTID>", OSPGetIDMasker().MaskID(id.GetString()).GetString());
    r.SetValue("<PATIENTDOB>", text(0x00100030).GetString());
    r.SetValue("<MODALITY>", text(0x00080060).GetString());
    // Kept as the printed templates have always read them: <STUDYID> is the
    // Study Instance UID and <STUDYUID> the Study ID.
    r.SetValue("<STUDYID>", text(0x0020000D).GetString());
    r.SetValue("<STUDYUID>", text(0x00200010).GetString());
    r.SetValue("<STUDYDESCRIPTION>", text(0x00081030, TRUE).GetString());
    r.SetValue("<REFERRINGDOCTOR>", text(0x00080090).GetString());

    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(d);
    // A negative index means no species group was found; group 0 is used then, as the value is
    // passed on as unsigned and -1 would become a huge number.
    int species = GetPatientSpeciesGroupIndex(d);
    if (species < 0)
        species = 0;
    CString description;
    OSPGetTeethDescriptionFromMasks(description, teeth.adultTeeth, teeth.deciduousTeeth, static_cast<UINT>(species),
                                    nullptr, teeth.adultFormat, teeth.deciduousFormat);
    r.SetValue("<TEETH>", description.GetString());

    // The TAKEN tags use the acquisition date and time, the STUDY tags the study date and time, so
    // the two groups can differ for one image.
    SetDateTags(r, "<TAKEN", GetDicomDateTime(d, 0x00080022, 0x00080032));
    SetDateTags(r, "<STUDY", GetDicomDateTime(d, 0x00080020, 0x00080030));
}

void SetPatientValues(COSPStringReplacer& r, const CKoDicomImageWrapperList* list)
{
    static const char* const kPatientTags[] = {"<PATIENTNAME>", "<PATIENTGENDER>", "<PATIENTSEX>",
                                               "<PATIENTIDUNMASKED>", "<PATIENTID>", "<PATIENTDOB>",
                                               "<SPECIES>", "<BREED>"};
    // With images of several patients no single value would be true, so all eight patient tags
    // print the same notice. A patient tag added below belongs in kPatientTags as well.
    if (list->HasMultiplePatients(TRUE)) {
        for (const char* tag : kPatientTags)
            r.SetValue(tag, "Multiple Patient Image Printout");
        return;
    }
    CKoDicomInfoPatient patient;
    patient.FillFromWrappers(list, FALSE);
    r.SetValue("<PATIENTNAME>", patient.name.GetString());
    r.SetValue("<PATIENTGENDER>", patient.sex.GetString());
    r.SetValue("<PATIENTSEX>", patient.sex.GetString());
    r.SetValue("<PATIENTIDUNMASKED>", patient.id.GetString());
    r.SetValue("<PATIENTID>", OSPGetIDMasker().MaskID(patient.id.GetString()).GetString());
    r.SetValue("<SPECIES>", patient.species.GetString());
    r.SetValue("<BREED>", patient.breed.GetString());
    // The birth date arrives here as a DATE and prints in the short form, or as nothing when it is
    // zero.
    r.SetValue("<PATIENTDOB>", FormatDate(patient.birthDateTime, kShort).GetString());
}

}  // namespace

COSPStringReplacer& OPPReplaceableStrings()
{
    static COSPStringReplacer replacer;
    return replacer;
}

void RegisterReplaceableStrings()
{
    COSPStringReplacer& r = OPPReplaceableStrings();
    // Emptying the replacer first lets this be called again without registering a tag twice.
    r.RemoveAll();
    for (const char* tag : kTags)
        r.AddTag(tag);
}

void ReplaceStringsForImage(CString* text, const Ko::Dicom::Dataset& dataset, const char* emptyText)
{
    // A null text or an empty dataset leaves everything untouched, general tags such as <DATE>
    // included.
    if (text == nullptr || !dataset)
        return;
    COSPStringReplacer& r = OPPReplaceableStrings();
    r.ClearValues();
    SetGeneralValues(r);
    SetImageValues(r, dataset);
    r.Apply(text, emptyText != nullptr ? emptyText : "");
}

void ReplaceStringsForPatient(CString* text, const CKoDicomImageWrapperList* list, const char* emptyText)
{
    if (text == nullptr || list == nullptr)
        return;
    COSPStringReplacer& r = OPPReplaceableStrings();
    // Values from an earlier call must go first: SetPatientValues sets no <MODALITY>, for
    // instance, so one left by ReplaceStringsForImage could end up in this text.
    r.ClearValues();
    SetGeneralValues(r);
    SetPatientValues(r, list);
    r.Apply(text, emptyText != nullptr ? emptyText : "");
}

// Supplies values only for the general date and time tags, <COMPUTERNAME> and <USER>; image and
// patient tags get none.
void ReplaceGeneralStrings(CString* text)
{
    if (text == nullptr)
        return;
    COSPStringReplacer& r = OPPReplaceableStrings();
    r.ClearValues();
    SetGeneralValues(r);
    r.Apply(text, "");
}

// Works on a copy, so the caller's text stays as it is. Null text gives an empty string, and an
// invalid dataset gives the text back with its tags still in it.
CString COPPImageTemplateFilling::GetReplacedStringForImage(const char* text, const Ko::Dicom::Dataset& dataset,
                                                            const char* emptyText)
{
    CString result(text != nullptr ? text : "");
    ReplaceStringsForImage(&result, dataset, emptyText);
    return result;
}
