// libFuzzer target for the query page's keys and results: typed field values
// cut from arbitrary bytes become a study-level identifier under option bits
// from the first byte; a server answer decoded from the same bytes gives the
// keys of its series and image queries, joins the merged results as a study,
// series and image answer of two servers, is grouped into patients, and
// gives every result cell, the stamp's caption and tip and its group's
// caption. Never a crash; the wildcard and blank rules hold and every cell
// has a text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/query_identifiers.h"
#include "dicom_client/query_results.h"
#include "fuzz_scratch_file.h"
#include "pages/query_keys.h"
#include "pages/query_result_cells.h"
#include "pages/thumbnail_captions.h"
#include "platform/ui/message_box.h"
#include "platform/ui/win_messages.h"
#include "utility/teeth_selection.h"

namespace {

// Up to count texts separated by zero bytes.
std::vector<CString> Fields(const uint8_t* data, size_t size, size_t count)
{
    std::vector<CString> fields(count);
    size_t field = 0;
    std::string text;
    for (size_t i = 0; i < size && field < count; ++i) {
        if (data[i] == 0) {
            fields[field++] = text.c_str();
            text.clear();
        } else {
            text.push_back(static_cast<char>(data[i]));
        }
    }
    if (field < count)
        fields[field] = text.c_str();
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = [] {
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDNO; });
        return true;
    }();
    (void)hooked;
    const uint8_t bits = size > 0 ? data[0] : 0;
    const std::vector<CString> f = Fields(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0, 12);

    for (const CString& text : f) {
        const CString both = qm::pages::ApplyWildcards(text, TRUE, TRUE);
        qm::fuzz::Require(both.GetLength() <= text.GetLength() + 2);
        if (!text.IsEmpty())
            qm::fuzz::Require(both[0] == '*' && both[both.GetLength() - 1] == '*');
        else
            qm::fuzz::Require(both.IsEmpty());
    }
    qm::pages::BuildQueryPatientName(f[1], f[2]);

    qm::pages::QueryCriteria criteria;
    criteria.patientId = f[0];
    criteria.lastName = f[1];
    criteria.firstName = f[2];
    criteria.sex = f[3];
    criteria.otherPatientIds = f[4];
    criteria.accession = f[5];
    criteria.studyId = f[6];
    criteria.studyDescription = f[7];
    criteria.studyInstanceUid = f[8];
    criteria.modalities = f[9];
    criteria.referringDoctor = f[10];
    criteria.imageUid = f[11];
    if (size > 2)
        criteria.birthDate = static_cast<DATE>(static_cast<int8_t>(data[1])) * 1000.0;
    qm::pages::QueryKeyOptions options;
    options.advancedModes = (bits & 1) != 0;
    options.mode = (bits >> 1) & 3;
    options.nameFront = (bits & 8) != 0;
    options.nameEnd = (bits & 16) != 0;
    options.idFront = (bits & 32) != 0;
    options.idEnd = (bits & 64) != 0;
    Ko::Dicom::Dataset identifier = qm::pages::NewStudyQueryIdentifier();
    qm::fuzz::Require(!!identifier);
    qm::fuzz::Require(qm::pages::IsBlankQueryIdentifier(identifier));
    if (qm::pages::BuildPatientKeys(identifier, criteria, options)) {
        qm::pages::BuildStudyKeys(identifier, criteria);
        // An accession number of white space (a tab, a line end) and value
        // separators alone (DICOM's backslash, the field's semicolon) is no
        // criterion: it is sent as empty values, which match every study.
        CString accession = criteria.accession;
        accession.Remove('\\');
        accession.Remove(';');
        if (!accession.Trim().IsEmpty())
            qm::fuzz::Require(!qm::pages::IsBlankQueryIdentifier(identifier));
    }

    // The same bytes as a server's study answer.
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-query-keys");
    qm::fuzz::WriteScratch(path, data, size);
    Ko::Dicom::Dataset answer{Ko::Path(path)};
    if (!answer)
        return 0;
    Ko::Dicom::Dataset series(nullptr);
    SetSeriesLevelKeysForStudy(series, answer);
    Ko::Dicom::Dataset images(nullptr);
    SetImageLevelKeysForUIDs(images, GetDicomString(answer, 0x0020000D), GetDicomString(answer, 0x0020000E));

    // The answer from two servers at each level, merged and grouped as the tree shows it.
    const CString studyUid = GetDicomString(answer, 0x0020000D);
    const CString seriesUid = GetDicomString(answer, 0x0020000E);
    QueryResultsMap* map = CreateQueryResultsMap();
    for (uint32_t server : {1u, 2u}) {
        const char* name = server == 1 ? "First" : "Second";
        AddStudyResult(map, answer, server, name, "AE");
        AddSeriesResult(map, studyUid, answer, server, name, "AE");
        AddImageResult(map, studyUid, seriesUid, answer, server, name, "AE");
    }
    const auto filled = [](const std::vector<CString>& cells, size_t columns) {
        qm::fuzz::Require(cells.size() == columns);
        for (const CString& cell : cells)
            qm::fuzz::Require(!cell.IsEmpty());
    };
    QueryPatients patients;
    BuildPatients(patients, map);
    for (const std::unique_ptr<QueryPatient>& patient : patients) {
        filled(qm::pages::QueryPatientCells(*patient, (bits & 128) != 0), (bits & 128) ? 8 : 6);
        for (QueryStudy* study : patient->m_studies) {
            if (!study || !study->IsStudy())
                continue;
            filled(qm::pages::QueryStudyCells(*study), 8);
            for (const auto& series : study->m_series) {
                filled(qm::pages::QuerySeriesCells(*series), 6);
                for (const auto& image : series->m_images)
                    filled(qm::pages::QueryImageCells(*image), 6);
            }
        }
    }
    FreePatients(patients);
    FreeQueryResultsMap(map);

    // The answer as an image stamp.
    CKoDicomImageWrapperList stamps;
    CKoDicomImageWrapper* stamp = stamps.AddDataset(answer);
    if (stamp) {
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        FormatThumbnailCaption(stamp, (bits & 4) != 0, &teeth, &normal);
        CString tip;
        FormatImageToolTip(&stamps, stamp, tip);
        qm::pages::StampGroupCaption(*stamp);
    }
    stamps.DeleteAll();
    return 0;
}
