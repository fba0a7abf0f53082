/*
 * Writes server entries, printer entries and query results to the DICOM log as indented text, one
 * fact to a line. Each step inward adds five to the indent. The public methods return at once
 * while the log is not open, so no text is built for nothing. Query results are walked from study
 * to series to image, each level writing its own lines before it calls the method for the next.
 */
#include "dicom_client/client_logging.h"

#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_client/print_server_entry.h"
#include "dicom_client/query_results.h"
#include "dicom_client/server_entry.h"

namespace {

constexpr int kStep = 5;

void Line(CKoDicomLogging& log, int indent, const CString& text) { log.LogTextIndented(indent, text); }

// The arguments go unchecked into a printf-style format. Strings must therefore be passed through
// GetString, and numbers cast to the type the format names, such as unsigned long for %lu.
template <typename... Arguments>
void Formatted(CKoDicomLogging& log, int indent, const char* format, Arguments... arguments)
{
    CString text;
    text.Format(format, arguments...);
    Line(log, indent, text);
}

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

// The heading is itself a format with one %lu for the number of tags. Two tags under "Stripped
// Tags: %lu defined" give "Stripped Tags: 2 defined", followed by lines numbered 1 and 2 one step
// further in.
void TagList(CKoDicomLogging& log, int indent, const char* heading, const std::vector<uint32_t>& tags)
{
    Formatted(log, indent, heading, static_cast<unsigned long>(tags.size()));
    unsigned long n = 0;
    for (uint32_t tag : tags)
        Formatted(log, indent + kStep, "%lu: %s", ++n, FormatTagWithName(tag).GetString());
}

}  // namespace

// A null server is allowed and gets a line of its own under the title, so the log shows that the
// definition was missing. A null title leaves an empty heading line.
void LogServerDefinition(CKoDicomLogging& log, int indent, const char* title, const CKoDicomServerEntry* server)
{
    if (!log.IsOpen())
        return;
    Line(log, indent, title ? title : "");
    const int in = indent + kStep;
    if (!server) {
        Line(log, in, "NULL Server Definition");
        return;
    }
    const CKoDicomServerEntry& s = *server;
    Line(log, in, s.m_name);
    Formatted(log, in, "Server Type: %s", GetServiceTypeNames(s.m_serverType, " / ").GetString());
    Formatted(log, in, "Server AE: '%s'", s.m_serverAeTitle.GetString());
    Formatted(log, in, "IP: %s  (port %lu)", s.m_host.GetString(), static_cast<unsigned long>(s.m_port));
    Formatted(log, in, "Client AE: '%s'", s.m_clientAeTitle.GetString());
    Formatted(log, in, "Client Port: %lu", static_cast<unsigned long>(s.m_clientPort));
    Formatted(log, in, "Maximum Length: %lu", static_cast<unsigned long>(s.m_maximumPduLength));
    Formatted(log, in, "Encryption: %s", GetEncryptionModeName(s.m_encryption).GetString());
    Formatted(log, in, "Storage Commitment: %s", YesNo(s.HasOption(CKoDicomServerEntry::AutoStorageCommitment)));
    Formatted(log, in, "Map Dental Modalities to CR: %s", YesNo(s.HasOption(CKoDicomServerEntry::DentalModalitiesAsCr)));
    Formatted(log, in, "Remove Custom Tags: %s", YesNo(s.HasOption(CKoDicomServerEntry::RemoveCustomTags)));
    Formatted(log, in, "Remove Empty Tags: %s", YesNo(s.HasOption(CKoDicomServerEntry::RemoveEmptyElements)));
    Formatted(log, in, "Split Multi-Frame: %s", YesNo(s.HasOption(CKoDicomServerEntry::SplitMultiFrame)));
    Formatted(log, in, "Name Format: %s", s.m_nameFormat.GetString());
    Formatted(log, in, "Specified Image Routing Tag/Values: %lu defined", static_cast<unsigned long>(s.m_routingRules.size()));
    unsigned long n = 0;
    // The value is a character array that may be filled to its end without a terminator, so its
    // length is found with a bound. The sizeof is right only while the field stays an array; for a
    // pointer it would give the pointer's size.
    for (const _KoDICOMTagValuePair& rule : s.m_routingRules)
        Formatted(log, in + kStep, "%lu: %s / %s", ++n, FormatTagWithName(rule.tag).GetString(),
                  CString(rule.value, static_cast<int>(strnlen(rule.value, sizeof(rule.value)))).GetString());
    TagList(log, in, "Stripped Tags: %lu defined", s.m_tagsToRemove);
    TagList(log, in, "Mandatory Tags: %lu defined", s.m_mandatoryTags);
}

// Built like LogServerDefinition, with the same treatment of a null title and a null entry.
void LogPrinterDefinition(CKoDicomLogging& log, int indent, const char* title, const CKoDicomPrintServerEntry* printer)
{
    if (!log.IsOpen())
        return;
    Line(log, indent, title ? title : "");
    const int in = indent + kStep;
    if (!printer) {
        Line(log, in, "NULL Printer Definition");
        return;
    }
    const CKoDicomPrintServerEntry& p = *printer;
    Line(log, in, p.m_name);
    Formatted(log, in, "Server AE: '%s'", p.m_serverAeTitle.GetString());
    Formatted(log, in, "IP: %s  (port %lu)", p.m_host.GetString(), static_cast<unsigned long>(p.m_port));
    Formatted(log, in, "Client AE: '%s'", p.m_clientAeTitle.GetString());
    Formatted(log, in, "Film Destination: %s", p.m_destination.GetString());
    Formatted(log, in, "Medium: %s", p.m_medium.GetString());
    Formatted(log, in, "Copies: %lu", static_cast<unsigned long>(p.m_copies));
    Formatted(log, in, "Priority: %s", p.m_priority.GetString());
    Formatted(log, in, "Format: %s", p.m_displayFormat.GetString());
    Formatted(log, in, "FilmOrientation: %s", p.m_orientation.GetString());
    Formatted(log, in, "FilmSize: %s", p.m_filmSize.GetString());
    Formatted(log, in, "Configuration Info: %s", p.m_configurationInformation.GetString());
    Formatted(log, in, "Magnification: %s", p.m_magnification.GetString());
    Formatted(log, in, "Smoothing: %s", p.m_smoothing.GetString());
    Formatted(log, in, "Trim: %s", p.m_trim.GetString());
    Formatted(log, in, "Resolution: %s", p.m_resolution.GetString());
    Formatted(log, in, "DecimateCrop: %s", p.m_decimateCrop.GetString());
    Formatted(log, in, "Polarity: %s", p.m_polarity.GetString());
    Line(log, in, "Density");
    // The density lines go one step deeper than the rest, under their own heading; the lines after
    // them return to the outer indent.
    const int deeper = in + kStep;
    Formatted(log, deeper, "Density Min: %ld", static_cast<long>(p.m_minimumDensity));
    Formatted(log, deeper, "Density Max: %ld", static_cast<long>(p.m_maximumDensity));
    // The border and empty image densities are each kept as a text and as a number. Both are
    // written under the same label, the text first.
    Formatted(log, deeper, "Density Border: %s", p.m_borderDensity.GetString());
    Formatted(log, deeper, "Density Border: %ld", static_cast<long>(p.m_borderDensityValue));
    Formatted(log, deeper, "Density Empty Image: %s", p.m_emptyImageDensity.GetString());
    Formatted(log, deeper, "Density Empty Image: %ld", static_cast<long>(p.m_emptyImageDensityValue));
    Formatted(log, in, "Include Patient Info in FilmSession: %s", YesNo(p.m_patientInFilmSession != 0));
    // This line reports m_annotationObject and the next one m_patientTextOnImage, two separate
    // settings that can both be on.
    Formatted(log, in, "Print Patient Info: %s", YesNo(p.m_annotationObject != 0));
    Formatted(log, in, "Print Patient Info Manually: %s", YesNo(p.m_patientTextOnImage != 0));
    Formatted(log, in, "Annotation Display Format: %s", p.m_annotationDisplayFormat.GetString());
}

// A null map is reported in words, while a map without studies leaves just the title. Starting at
// indent 0, studies stand at 5, their series at 15 and the images at 25, with each entry's
// elements five further in than the entry itself.
void LogResults(CKoDicomLogging& log, int indent, const char* title, const CKoDicomQueryRetrieveResultsMap* map)
{
    if (!log.IsOpen())
        return;
    Line(log, indent, title ? title : "");
    if (!map) {
        Line(log, indent + kStep, "NULL Results");
        return;
    }
    for (const auto& study : map->m_studies)
        LogStudyResult(log, indent + kStep, *study);
}

// Can also be called for a single study, which is why it tests the log again. The series entries
// are dereferenced unchecked, so the list must not hold null pointers.
void LogStudyResult(CKoDicomLogging& log, int indent, const CKoDicomQueryRetrieveResults_StudyEntry& study)
{
    if (!log.IsOpen())
        return;
    Formatted(log, indent, "Study Instance UID: %s", study.m_studyUid.GetString());
    log.LogDatasetElements(indent + kStep, study.m_dataset, TRUE);
    Formatted(log, indent + kStep, "Server(s): %s", study.GetServerNames().GetString());
    // Two steps in, because the study's own elements and server names already take the first step.
    for (const auto& series : study.m_series)
        LogSeriesResult(log, indent + 2 * kStep, *series);
}

// Follows the pattern of LogStudyResult one level down: UID, elements, servers, then the images.
void LogSeriesResult(CKoDicomLogging& log, int indent, const CKoDicomQueryRetrieveResults_SeriesEntry& series)
{
    if (!log.IsOpen())
        return;
    Formatted(log, indent, "Series Instance UID: %s", series.m_seriesUid.GetString());
    log.LogDatasetElements(indent + kStep, series.m_dataset, TRUE);
    Formatted(log, indent + kStep, "Server(s): %s", series.GetServerNames().GetString());
    for (const auto& image : series.m_images)
        LogImageResult(log, indent + 2 * kStep, *image);
}

// The innermost level, where the walk ends.
void LogImageResult(CKoDicomLogging& log, int indent, const CKoDicomQueryRetrieveResults_ImageEntry& image)
{
    if (!log.IsOpen())
        return;
    Formatted(log, indent, "SOP Instance UID: %s", image.m_sopInstanceUid.GetString());
    log.LogDatasetElements(indent + kStep, image.m_dataset, TRUE);
    Formatted(log, indent + kStep, "Server(s): %s", image.GetServerNames().GetString());
}
