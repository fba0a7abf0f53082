// The data correction's two costly steps against their peers' libraries in
// the same process:
//  - the series merge of 500 stored DX images of one patient (five series)
//    into the oldest series: ours is MergeIntoOldestSeries over wrappers of
//    the images in a scratch image database (the attributes, one revision
//    item per image, each file rewritten and its entry updated); the peer is
//    DCMTK (what dcmodify does, in a module loaded here) setting the same
//    attributes in copies of the same files and saving them, and writing
//    each image's index record anew as ours updates each entry (the peer
//    without the index records is timed too);
//  - the study query of the dialog over 100,000 entries (or each count
//    given; a clinic holds 100,000 to a million) (a patient name
//    pattern, the study rows with their return keys): ours is
//    QueryStudyFromDataset into a result map, which holds every matching
//    image under its study and series; the peer is the sqlite3 C API over
//    the same rows, twice: the study rows alone (GLOB on the name, grouped
//    by study), and the same matches as ours, every matching image's row
//    with its columns read, in the order of its study and series.
// Prints each time, the ratio (ours / peer; below 1 is faster) and the peak
// memory (of each side's study query, over what was resident before it).
// The images database is used with its exclusive-access option, as one
// workstation's own database (with shared access its own adds are taken as
// seen all the same, see bench_image_database). The folder
// is in memory by default, so that the figures are of the work, not of the
// disk's flushes (ours flushes each file and entry, DCMTK's saves do not).
//   bench_data_correction [--study-query-only] [folder (default /dev/shm, else /tmp)] [entries ...]
// (--study-query-only leaves the merge out, for runs of the query alone).
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/pixel_holders.h"
#include "dicom_client/query_results.h"
#include "import_export/image_merging.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMergedImages = 500;
constexpr int kSeries = 5;
constexpr int kDefaultEntries = 100000;
constexpr int kImagesPerStudy = 5;
constexpr int kStudiesPerPatient = 10;
const char* const kMergeStudy = "1.2.826.0.1.3680043.2.1143.79.1";

void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_data_correction: %s %s\n", what, detail);
    std::exit(1);
}

std::string SeriesUid(int series) { return std::string(kMergeStudy) + "." + std::to_string(series + 1); }

// One 256 x 256 12-bit DX of the merge's patient; series 0 is the oldest.
void WriteMergeImage(const fs::path& path, int index)
{
    const int series = index % kSeries;
    const Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, (SeriesUid(series) + "." + std::to_string(index + 1)).c_str(), TRUE);
    SetDicomString(d, 0x0020000D, kMergeStudy, TRUE);
    SetDicomString(d, 0x0020000E, SeriesUid(series).c_str(), TRUE);
    SetDicomString(d, 0x00200011, std::to_string(series + 1).c_str(), TRUE);
    SetDicomString(d, 0x00200013, std::to_string(index / kSeries + 1).c_str(), TRUE);
    SetDicomString(d, 0x00080020, "20240102", TRUE);
    SetDicomString(d, 0x00080030, "101500", TRUE);
    SetDicomString(d, 0x00080021, ("2024010" + std::to_string(series + 2)).c_str(), TRUE);
    SetDicomString(d, 0x00080031, "101500", TRUE);
    SetDicomString(d, 0x0008103E, ("Series " + std::to_string(series + 1)).c_str(), TRUE);
    SetDicomString(d, 0x00080060, "DX", TRUE);
    SetDicomString(d, 0x00100010, "SMITH^JOHN", TRUE);
    SetDicomString(d, 0x00100020, "B79", TRUE);
    const UINT side = 256;
    const Ko::Dicom::Image image = CreateDatasetImage(d, kExplicitVrLittleEndianUid, side, side, Ko::Gray16, 96, 96);
    std::vector<uint8_t> bytes(static_cast<size_t>(side) * side * 2);
    for (size_t at = 0; at < bytes.size() / 2; ++at) {
        const uint16_t v = static_cast<uint16_t>((at * 7 + static_cast<size_t>(index) * 13) & 0xFFF);
        bytes[at * 2] = static_cast<uint8_t>(v & 0xFF);
        bytes[at * 2 + 1] = static_cast<uint8_t>(v >> 8);
    }
    const Ko::Bitmap frame = CreateBitmapFromPixels(side, side, Ko::Gray16, 96, 96, bytes.data(), bytes.size());
    if (!image.SetFrame(0, frame))
        Fail("cannot store a frame");
    if (Ko_WriteDicomFile(d.Get(), Ko::Path(path.c_str()).Get()) != 0)
        Fail("cannot write a source file", path.c_str());
}

void MountFresh(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (!theImageDatabase.Mount(folder.c_str()))
        Fail("mount", OSPLastError);
}

// Ours: the images stored in a fresh database and their wrappers loaded
// (not timed), then the merge with its write-back (timed).
double OurMerge(const fs::path& base, const std::vector<fs::path>& sources, INT_PTR& written)
{
    CKoDicomImageWrapperList images;
    return BestMs(
        [&] {
            images.DeleteAll();
            MountFresh(base / "merge-db");
            for (const fs::path& source : sources) {
                if (!theImageDatabase.AddImageFromFile(source.c_str()))
                    Fail("add", OSPLastError);
                CKoDicomImageWrapper probe;
                probe.LoadFromFile(source.c_str());
                const CString stored =
                    CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), GetDicomString(probe, 0x00080018));
                if (!images.AddFromFile(stored))
                    Fail("load", stored);
            }
        },
        [&] { written = qm::import_export::MergeIntoOldestSeries(images); });
}

// The study rows the dialog asks for: its return keys empty, the name a pattern.
Ko::Dicom::Dataset StudyQueryKeys()
{
    const Ko::Dicom::Dataset keys;
    SetDicomString(keys, 0x00080052, "STUDY", TRUE);
    for (uint32_t tag : {0x00100020u, 0x00100030u, 0x00100040u, 0x0020000Du, 0x00080020u, 0x00080030u, 0x00080061u,
                         0x00080050u, 0x00200010u, 0x00080090u, 0x00101000u, 0x00104000u, 0x00081030u})
        SetDicomString(keys, tag, "", TRUE);
    SetDicomString(keys, 0x00100010, "SMITH^*", TRUE);
    return keys;
}

// What the dialog shows of a study row, as the peer's row gives it: the
// texts' lengths and whether each date is there.
size_t StudyRowBytes(const Ko::Dicom::Dataset& study)
{
    size_t bytes = 0;
    for (uint32_t tag : {0x0020000Du, 0x00100020u, 0x00100010u, 0x00100040u, 0x00080050u, 0x00200010u, 0x00081030u})
        bytes += static_cast<size_t>(GetDicomString(study, tag, TRUE, "; ").GetLength());
    CString modalities = GetDicomString(study, 0x00080061, TRUE, "; ");
    if (modalities.IsEmpty())
        modalities = GetDicomString(study, 0x00080060, TRUE, "; ");
    bytes += static_cast<size_t>(modalities.GetLength());
    bytes += GetDicomDate(study, 0x00100030) != 0;
    bytes += GetDicomDateTime(study, 0x00080020, 0x00080030) != 0;
    return bytes;
}

std::string PatientName(int patient)
{
    return std::string(patient % 7 == 0 ? "SMITH" : patient % 7 == 1 ? "JONES" : "MOSS") + "^JOHN" +
           std::to_string(patient);
}

_KRMImageEntry MakeEntry(int i)
{
    const int study = i / kImagesPerStudy, patient = study / kStudiesPerPatient;
    _KRMImageEntry entry{};
    const std::string studyUid = "1.2.826.0.1.3680043.2.1143.79.2." + std::to_string(study);
    KRMSetUidField(entry.studyInstanceUid, studyUid.c_str());
    KRMSetUidField(entry.seriesInstanceUid, (studyUid + ".1").c_str());
    KRMSetUidField(entry.sopInstanceUid, (studyUid + ".1." + std::to_string(i)).c_str());
    KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.1");
    KRMSetFieldText(entry.patientId, ("PID" + std::to_string(patient)).c_str());
    KRMSetFieldText(entry.patientName, PatientName(patient).c_str());
    KRMSetFieldText(entry.patientSex, patient % 2 ? "F" : "M");
    KRMSetFieldText(entry.accessionNumber, ("A" + std::to_string(study)).c_str());
    KRMSetFieldText(entry.studyId, std::to_string(study % 1000).c_str());
    KRMSetFieldText(entry.studyDescription, "Bitewings");
    KRMSetFieldText(entry.modality, i % 2 ? "DX" : "IO");
    KRMSetFieldText(entry.seriesNumber, "1");
    KRMSetFieldText(entry.instanceNumber, std::to_string(i % kImagesPerStudy + 1).c_str());
    entry.patientBirthDate = 29000.0 + patient % 5000;
    entry.studyDateTime = 45000.0 + study % 300 + 0.25;
    entry.seriesDateTime = entry.studyDateTime;
    return entry;
}

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Fail(sql, error ? error : "");
}

// The peer's rows: the same entries' study-level columns.
sqlite3* MakePeerTable(const fs::path& folder, int entries)
{
    sqlite3* db = nullptr;
    fs::remove(folder / "entries.sqlite");
    if (sqlite3_open((folder / "entries.sqlite").c_str(), &db) != SQLITE_OK)
        Fail("sqlite3_open");
    Exec(db,
         "create table images (sop text primary key, study text, series text, patient_id text, patient_name text, "
         "sex text, birth real, study_date real, modality text, accession text, study_id text, description text)");
    Exec(db, "begin");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into images values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < entries; ++i) {
        const _KRMImageEntry e = MakeEntry(i);
        const char* texts[] = {e.sopInstanceUid, e.studyInstanceUid, e.seriesInstanceUid, e.patientId, e.patientName,
                               e.patientSex};
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_text(insert, c + 1, texts[c], -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 7, e.patientBirthDate);
        sqlite3_bind_double(insert, 8, e.studyDateTime);
        sqlite3_bind_text(insert, 9, e.modality, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 10, e.accessionNumber, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 11, e.studyId, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 12, e.studyDescription, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail("sqlite insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "commit");
    return db;
}

// A study row as a program over sqlite3 filling the dialog keeps it to show
// it: the texts copied out of the statement, which reuses its own.
struct PeerStudyRow {
    std::string studyUid, patientId, patientName, sex, modalities, accession, studyId, description;
    double birth = 0, studyDate = 0;
};

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// What the dialog shows of a kept row, as StudyRowBytes reads ours.
size_t PeerRowBytes(const PeerStudyRow& row)
{
    return row.studyUid.size() + row.patientId.size() + row.patientName.size() + row.sex.size() +
           row.modalities.size() + row.accession.size() + row.studyId.size() + row.description.size() +
           (row.birth != 0) + (row.studyDate != 0);
}

// The study query over that many entries, each side's figures printed; the
// process's peak over the steps is raised to theirs.
void RunStudyQuery(const fs::path& base, int entries, long& processPeak)
{
    MountFresh(base / "query-db");
    for (int i = 0; i < entries; ++i) {
        const _KRMImageEntry entry = MakeEntry(i);
        if (!theImageDatabase.AddImageEntry(&entry))
            Fail("add entry", OSPLastError);
    }
    const Ko::Dicom::Dataset keys = StudyQueryKeys();
    size_t ourStudies = 0;
    size_t ourImages = 0;
    // Each side's peak over what was resident before its query.
    ResetPeakMemory();
    const long ourBase = PeakKibSinceReset();
    size_t ourRowBytes = 0;
    const double ourQuery = BestMs([&] {
        QueryResultsMap map;
        theImageDatabase.QueryStudyFromDataset(keys, &map, nullptr, theConfiguration.m_useFastDatabaseSearching,
                                               nullptr);
        ourStudies = map.m_studies.size();
        ourImages = 0;
        ourRowBytes = 0;
        for (const auto& study : map.m_studies) {
            ourImages += static_cast<size_t>(CountStudyImages(study.get()));
            ourRowBytes += StudyRowBytes(study->m_dataset);
        }
    });
    const long ourQueryPeak = PeakKibSinceReset() - ourBase;
    // Ours by step, each the best of five runs after a warm-up as above: the
    // query filling the map, the study rows read as the dialog reads them,
    // and the map let go of. Where the time goes, without a profiler.
    double stepQuery = 1e300, stepRows = 1e300, stepLetGo = 1e300;
    for (int round = 0; round < 6; ++round) {
        using Clock = std::chrono::steady_clock;
        auto map = std::make_unique<QueryResultsMap>();
        const Clock::time_point start = Clock::now();
        theImageDatabase.QueryStudyFromDataset(keys, map.get(), nullptr,
                                               theConfiguration.m_useFastDatabaseSearching, nullptr);
        const Clock::time_point queried = Clock::now();
        size_t images = 0, rowBytes = 0;
        for (const auto& study : map->m_studies) {
            images += static_cast<size_t>(CountStudyImages(study.get()));
            rowBytes += StudyRowBytes(study->m_dataset);
        }
        const Clock::time_point read = Clock::now();
        map.reset();
        const Clock::time_point end = Clock::now();
        if (images != ourImages || rowBytes != ourRowBytes)
            Fail("a run by step found other rows");
        if (round == 0)
            continue;
        const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        stepQuery = std::min(stepQuery, ms(queried - start));
        stepRows = std::min(stepRows, ms(read - queried));
        stepLetGo = std::min(stepLetGo, ms(end - read));
    }
    sqlite3* db = MakePeerTable(base, entries);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "select study, patient_id, patient_name, sex, birth, min(study_date), "
                       "group_concat(distinct modality), accession, study_id, description from images "
                       "where patient_name glob 'SMITH^*' group by study",
                       -1, &query, nullptr);
    // The study rows kept, as the dialog keeps ours to show them, and let go
    // of at the end as our tree is.
    size_t peerStudies = 0;
    ResetPeakMemory();
    const long peerBase = PeakKibSinceReset();
    size_t peerRowBytes = 0;
    const double peerQuery = BestMs([&] {
        std::vector<PeerStudyRow> rows;
        while (sqlite3_step(query) == SQLITE_ROW) {
            PeerStudyRow& row = rows.emplace_back();
            row.studyUid = ColumnText(query, 0);
            row.patientId = ColumnText(query, 1);
            row.patientName = ColumnText(query, 2);
            row.sex = ColumnText(query, 3);
            row.birth = sqlite3_column_double(query, 4);
            row.studyDate = sqlite3_column_double(query, 5);
            row.modalities = ColumnText(query, 6);
            row.accession = ColumnText(query, 7);
            row.studyId = ColumnText(query, 8);
            row.description = ColumnText(query, 9);
        }
        sqlite3_reset(query);
        peerStudies = rows.size();
        peerRowBytes = 0;
        for (const PeerStudyRow& row : rows)
            peerRowBytes += PeerRowBytes(row);
    });
    const long peerQueryPeak = PeakKibSinceReset() - peerBase;
    // The same rows read and let go of at once, as measured before.
    size_t readStudies = 0;
    ResetPeakMemory();
    const long readBase = PeakKibSinceReset();
    size_t readRowBytes = 0;
    const double peerRead = BestMs([&] {
        readStudies = 0;
        readRowBytes = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            ++readStudies;
            for (int c = 0; c < 10; ++c) {
                if (c == 4 || c == 5) {
                    readRowBytes += sqlite3_column_double(query, c) != 0;
                    continue;
                }
                sqlite3_column_text(query, c);
                readRowBytes += static_cast<size_t>(sqlite3_column_bytes(query, c));
            }
        }
        sqlite3_reset(query);
    });
    const long readPeak = PeakKibSinceReset() - readBase;
    sqlite3_finalize(query);
    // The same matches as ours: each matching image's row, every column read.
    sqlite3_stmt* images = nullptr;
    sqlite3_prepare_v2(db,
                       "select sop, series, study, patient_id, patient_name, sex, birth, study_date, modality, "
                       "accession, study_id, description from images where patient_name glob 'SMITH^*' "
                       "order by study, series",
                       -1, &images, nullptr);
    size_t peerImages = 0, peerImageStudies = 0, peerBytes = 0;
    ResetPeakMemory();
    const long peerImagesBase = PeakKibSinceReset();
    const double peerImagesQuery = BestMs([&] {
        peerImages = peerImageStudies = 0;
        std::string lastStudy;
        while (sqlite3_step(images) == SQLITE_ROW) {
            ++peerImages;
            for (int c = 0; c < 12; ++c) {
                if (c == 6 || c == 7) {
                    peerBytes += sqlite3_column_double(images, c) != 0;
                    continue;
                }
                const unsigned char* text = sqlite3_column_text(images, c);
                peerBytes += static_cast<size_t>(sqlite3_column_bytes(images, c));
                if (c == 2 && text && lastStudy != reinterpret_cast<const char*>(text)) {
                    lastStudy = reinterpret_cast<const char*>(text);
                    ++peerImageStudies;
                }
            }
        }
        sqlite3_reset(images);
    });
    const long peerImagesPeak = PeakKibSinceReset() - peerImagesBase;
    sqlite3_finalize(images);
    sqlite3_close(db);
    if (ourStudies != peerStudies || ourStudies == 0)
        Fail("the study counts differ", (std::to_string(ourStudies) + " / " + std::to_string(peerStudies)).c_str());
    if (readStudies != peerStudies || ourRowBytes == 0 || peerRowBytes == 0 || readRowBytes != peerRowBytes)
        Fail("a side read no study rows, or the peer's two reads differ");
    std::printf("study query, %d entries (%zu studies)  ours %9.2f ms  peer (sqlite3, rows kept) %9.2f ms  "
                "ratio %.2f\n",
                entries, ourStudies, ourQuery, peerQuery, ourQuery / peerQuery);
    std::printf("  the peer's rows read and let go of at once %9.2f ms  ratio %.2f\n", peerRead, ourQuery / peerRead);
    std::printf("  ours by step: the query %.2f ms, the study rows read %.2f ms, the results let go of %.2f ms\n",
                stepQuery, stepRows, stepLetGo);
    std::printf("  peak memory of the study query: ours %.1f MiB, peer %.1f MiB (rows let go of at once %.1f MiB)\n",
                static_cast<double>(ourQueryPeak) / 1024.0, static_cast<double>(peerQueryPeak) / 1024.0,
                static_cast<double>(readPeak) / 1024.0);
    if (ourImages != peerImages || ourStudies != peerImageStudies || peerBytes == 0)
        Fail("the image counts differ", (std::to_string(ourImages) + " / " + std::to_string(peerImages)).c_str());
    std::printf("  the same matches, %zu image rows  ours %9.2f ms  peer (sqlite3) %9.2f ms  ratio %.2f\n",
                peerImages, ourQuery, peerImagesQuery, ourQuery / peerImagesQuery);
    std::printf("  peak memory of the image rows: peer %.1f MiB\n", static_cast<double>(peerImagesPeak) / 1024.0);
    processPeak = std::max({processPeak, ourBase + ourQueryPeak, peerBase + peerQueryPeak, readBase + readPeak,
                            peerImagesBase + peerImagesPeak});
}

}  // namespace

// The merge, each side's figures printed; the process's peak is raised to theirs.
void RunMerge(const fs::path& base, long& processPeak);

int main(int argc, char** argv)
{
    const bool studyQueryOnly = argc > 1 && std::string(argv[1]) == "--study-query-only";
    if (studyQueryOnly) {
        --argc;
        ++argv;
    }
    const char* folder = argc > 1 ? argv[1] : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const fs::path base = fs::path(folder) / ("qm-bench-data-correction-" + std::to_string(getpid()));
    // Each figure as soon as it is had, also when the output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    fs::create_directories(base);
    std::printf("in %s, the images database with exclusive access\n", folder);
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest& request) {
        std::fprintf(stderr, "box %s: %s\n", request.caption.c_str(), request.text.c_str());
        return IDOK;
    });
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_exclusiveImagesDatabase = 1;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    theConfiguration.m_enableAuditTrails = 0;

    long processPeak = 0;
    if (!studyQueryOnly)
        RunMerge(base, processPeak);
    const std::vector<int> counts = [&] {
        std::vector<int> given;
        for (int i = 2; i < argc; ++i)
            given.push_back(std::atoi(argv[i]));
        return given.empty() ? std::vector<int>{kDefaultEntries} : given;
    }();
    for (int entries : counts) {
        if (entries <= 0)
            Fail("not a count of entries:", std::to_string(entries).c_str());
        RunStudyQuery(base, entries, processPeak);
    }
    // Each reset starts the process's own mark again: its peak is the
    // highest of the steps'.
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(processPeak) / 1024.0);
    fs::remove_all(base);
    return 0;
}

void RunMerge(const fs::path& base, long& processPeak)
{
    void* module = dlopen(QM_DATA_CORRECTION_PEER_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!module)
        Fail("cannot load the peer module", dlerror());
    using MergePeer = double (*)(const char* const* files, int count, const char* studyUid, const char* seriesUid,
                                 const char* seriesNumber, const char* seriesDate, const char* seriesTime,
                                 const char* seriesDescription, const char* copies, const char* index);
    const auto peerMerge = reinterpret_cast<MergePeer>(dlsym(module, "peer_set_series_attributes"));
    if (!peerMerge)
        Fail("the peer module has no peer_set_series_attributes");

    // The series merge.
    const fs::path sources = base / "sources";
    fs::create_directories(sources);
    std::vector<fs::path> files;
    std::vector<std::string> names;
    for (int i = 0; i < kMergedImages; ++i) {
        files.push_back(sources / ("image" + std::to_string(i) + ".dcm"));
        WriteMergeImage(files.back(), i);
        names.push_back(files.back().string());
    }
    // Each side's peak over what was resident before its merge, as for the
    // study query below.
    ResetPeakMemory();
    const long ourMergeBase = PeakKibSinceReset();
    INT_PTR written = 0;
    const double ours = OurMerge(base, files, written);
    // The oldest series' first image is the survivor itself and stays as it was.
    if (written != kMergedImages - 1)
        Fail("the merge wrote", std::to_string(written).c_str());
    const long ourPeak = PeakKibSinceReset();
    std::vector<const char*> paths;
    for (const std::string& name : names)
        paths.push_back(name.c_str());
    const fs::path copies = base / "copies";
    ResetPeakMemory();
    const long peerMergeBase = PeakKibSinceReset();
    const std::string index = (base / "index.dat").string();
    const double peer = peerMerge(paths.data(), kMergedImages, kMergeStudy, SeriesUid(0).c_str(), "1", "20240102",
                                  "101500", "Series 1", copies.c_str(), index.c_str());
    if (peer < 0)
        Fail("the peer failed");
    const long peerPeak = PeakKibSinceReset();
    const double peerFilesOnly = peerMerge(paths.data(), kMergedImages, kMergeStudy, SeriesUid(0).c_str(), "1",
                                           "20240102", "101500", "Series 1", copies.c_str(), nullptr);
    if (peerFilesOnly < 0)
        Fail("the peer failed");
    std::printf("series merge, %d images       ours %9.2f ms  peer (DCMTK, as dcmodify, index records) %9.2f ms  "
                "ratio %.2f\n",
                kMergedImages, ours, peer, ours / peer);
    std::printf("  the peer without index records: %.2f ms, ratio %.2f\n", peerFilesOnly, ours / peerFilesOnly);
    std::printf("  peak memory of the merge: ours %.1f MiB, peer %.1f MiB\n",
                static_cast<double>(ourPeak - ourMergeBase) / 1024.0,
                static_cast<double>(peerPeak - peerMergeBase) / 1024.0);

    processPeak = std::max(processPeak, std::max(ourPeak, peerPeak));
}
