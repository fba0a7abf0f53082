// libFuzzer target for the query result tree: the input is a script of
// answers from several servers (level, UIDs from a small set so that answers
// meet, attribute texts), followed by the patients, the marker handling and
// the consistency checks over what was gathered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "fuzz_input_script.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/query_results.h"

namespace {

using Script = qm::fuzz::InputScript;

constexpr uint32_t kTags[] = {0x00100010, 0x00100020, 0x00100030, 0x00100040, 0x00080020, 0x00081030,
                              0x00080060, 0x00080061, 0x00200011, 0x0008103E, 0x00080050, 0x00104000};
const char* const kLevels[] = {nullptr, "STUDY", "SERIES", "IMAGE", "PATIENT"};

// Maps a byte to one of four UIDs under the root, so different answers often name the same object:
// root "1.1." with pick 6 gives "1.1.2". Pick 0xFF is tested first and gives one longer UID that
// ignores the root, so study, series and image can share it.
std::string Uid(const char* root, uint8_t pick)
{
    if (pick == 0xFF)
        return "11.22.33.44.55.66.77.88.99.123456789";
    return std::string(root) + std::to_string(pick % 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Script script(data, size);
    QueryResultsMap* map = CreateQueryResultsMap();
    std::vector<Ko::Dicom::Dataset> answers;
    CKoDicomImageWrapperList local;
    // The cap of 64 steps bounds the tree's size however long the input is.
    for (int step = 0; step < 64 && script.More(); ++step) {
        const uint8_t op = script.Byte();
        Ko::Dicom::Dataset d;
        // Index 0 is null, so an op divisible by 5 leaves the level out of the answer.
        if (const char* level = kLevels[op % 5])
            SetDicomString(d, 0x00080052, level, TRUE);
        const std::string study = Uid("1.", script.Byte());
        const std::string series = Uid("1.1.", script.Byte());
        const std::string image = Uid("1.1.1.", script.Byte());
        const uint8_t present = script.Byte();
        // These bits only decide what the dataset carries. The add calls below still get the study
        // and series UIDs as arguments, so the two can disagree.
        if (present & 1)
            SetDicomString(d, 0x0020000D, study.c_str(), TRUE);
        if (present & 2)
            SetDicomString(d, 0x0020000E, series.c_str(), TRUE);
        if (present & 4)
            SetDicomString(d, 0x00080018, image.c_str(), TRUE);
        for (int i = 0, n = script.Byte() % 4; i < n; ++i)
            SetDicomString(d, kTags[script.Byte() % std::size(kTags)], script.Text(12).c_str(), TRUE);
        // One bit per server: 1, 2 or 4, named S1, S2 or S4.
        const uint32_t server = 1u << (script.Byte() % 3);
        const std::string name = "S" + std::to_string(server);
        // The call is chosen independently of the level: op 13 gives level 13 % 5 = 3, "IMAGE",
        // and call 13 / 5 = 2, AddImageResult, while op 3 hands an "IMAGE" answer to
        // AddStudyResult.
        switch ((op / 5) % 4) {
        case 0: AddStudyResult(map, d, server, name.c_str(), "AE"); break;
        case 1: AddSeriesResult(map, study.c_str(), d, server, name.c_str(), "AE"); break;
        case 2: AddImageResult(map, study.c_str(), series.c_str(), d, server, name.c_str(), "AE"); break;
        default: {
            auto* wrapper = new CKoDicomImageWrapper();
            // The wrapper gets a clone because d itself goes into answers below.
            wrapper->Attach(d.Clone());
            local.Add(wrapper);
            break;
        }
        }
        answers.push_back(d);
    }
    QueryPatients patients;
    BuildPatients(patients, map);
    int studies = 0, series = 0, images = 0, total = 0;
    for (const auto& patient : patients) {
        GetPatientCounts(patient.get(), studies, series, images);
        total += studies;
    }
    std::vector<QueryStudy*> listed;
    ListStudies(map, listed);
    // The patients' study counts must add up to the map's own list, so a study lost or counted
    // under two patients aborts.
    if (total != static_cast<int>(listed.size()))
        abort();
    CString message;
    CheckAllResultConsistency(local, map, message, "\n");
    if (local.GetCount() > 0)
        CheckLocalConsistency(*local.GetAt(0), local, message, "\n");
    CountNotAllRecordsMarkers(answers, TRUE);
    HasNotAllRecordsMarker(map, TRUE);
    ListStudies(map, listed);
    for (QueryStudy* study : listed) {
        // Looking up a listed study's UID must return that same object, so two entries sharing a
        // UID would abort.
        if (FindStudy(map, study->m_studyUid) != study)
            abort();
    }
    FreePatients(patients);
    FreeQueryResultsMap(map);
    return 0;
}
