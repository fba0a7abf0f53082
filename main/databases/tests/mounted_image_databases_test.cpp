// Additional databases over temporary folders: which folders are mounted (path
// variables expanded, the primary and supplemental databases left out, a
// folder that cannot be mounted reported), the search order with and without
// query-all, and the follow-up queries on the database of a folder.
#include "databases/mounted_image_databases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/images_database.h"
#include "databases/query_result_sink.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "utility/path_variables.h"

namespace mounted_image_databases_test {
namespace {

// One image to store. The series UID is not given here, as Make derives it from the study.
struct Image {
    const char* sop;
    const char* study;
    const char* patientId;
};

// Records each study result with the database it came from.
class Sink final : public IQueryResultSink {
public:
    std::vector<std::string> studies;  // "study@folder"
    int series = 0;
    BOOL AddStudyQueryResult(const Ko::Dicom::Dataset& dataset, DWORD, const char* title, const char* folder) override
    {
        EXPECT_STREQ(title, kAdditionalDatabaseSourceName);
        // Only the last part of the folder is kept, so study 9.1 from ".../alpha" becomes
        // "9.1@alpha". A path ending in a separator has an empty filename() and would give "9.1@".
        studies.push_back(std::string(GetDicomString(dataset, 0x0020000D).GetString()) + "@" +
                          std::filesystem::path(folder).filename().string());
        return TRUE;
    }
    BOOL AddSeriesQueryResult(const char*, const Ko::Dicom::Dataset&, DWORD, const char*, const char*) override
    {
        ++series;
        return TRUE;
    }
    BOOL AddImageQueryResult(const char*, const char*, const Ko::Dicom::Dataset&, DWORD, const char*,
                             const char*) override
    {
        return TRUE;
    }
};

// Builds four small databases on disk and mounts none of them; each test chooses the list. Every
// one of them holds an image of patient P-1, so the results tell which databases were searched and
// in what order.
class MountedDatabases : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::SetDataRootOverride(root.path().string());
        // Comes before the settings below, so that reading the configuration cannot replace them.
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_imageDatabaseFolder = Folder("primary").c_str();
        theConfiguration.m_supplementalDatabaseFolder.Empty();
        // Keeps each box for the tests and answers it at once, so that none waits for a user. The
        // hook refers to this fixture and therefore has to be removed in TearDown.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        Make("alpha", {{"1.1", "9.1", "P-1"}});
        Make("beta", {{"2.1", "9.2", "P-1"}, {"2.2", "9.3", "P-2"}});
        Make("primary", {{"3.1", "9.4", "P-1"}});
        Make("supplement", {{"4.1", "9.5", "P-1"}});
    }
    void TearDown() override
    {
        // Comes first, while the data root is still set and before `root` is destroyed after
        // TearDown.
        UnmountImageDatabases();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
        theConfiguration.m_imageDatabaseFolder.Empty();
        theConfiguration.m_supplementalDatabaseFolder.Empty();
        // The search test ends with this switched on.
        theConfiguration.m_queryAllDatabases = 0;
        theConfiguration.m_databaseAccessScheme = 1;
    }
    std::string Folder(const std::string& name) const { return (root.path() / name).string(); }
    // A failed ASSERT returns from Make only, so SetUp goes on with the next folder; gtest then
    // skips the test body.
    void Make(const std::string& name, const std::vector<Image>& images)
    {
        std::filesystem::create_directories(Folder(name));
        CKRMDatabaseImages database;
        ASSERT_TRUE(database.MountDB(Folder(name).c_str(), 0, TRUE)) << name;
        for (const Image& image : images) {
            // Zeroed for each image, so fields not set below are empty rather than left over from
            // the one before.
            _KRMImageEntry entry{};
            KRMSetUidField(entry.studyInstanceUid, image.study);
            // Study "9.2" gets the series "9.2.1". With one image per study, each study has
            // exactly one series, which the follow-up test counts on.
            KRMSetUidField(entry.seriesInstanceUid, (std::string(image.study) + ".1").c_str());
            KRMSetUidField(entry.sopInstanceUid, image.sop);
            KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.7");
            KRMSetFieldText(entry.patientId, image.patientId);
            KRMSetFieldText(entry.modality, "OT");
            ASSERT_TRUE(database.AddImageEntry(&entry)) << image.sop;
        }
        // Closed so that the tests mount it afresh from what is on disk.
        database.Close();
    }
    // Searches by patient alone, as the other filter fields stay empty, and checks on the way that
    // the return value is TRUE exactly when the sink received a study.
    std::vector<std::string> Query(const char* patientId)
    {
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, patientId);
        Sink sink;
        const BOOL found = QueryMountedImageDatabases(&filter, &sink, FALSE, nullptr);
        EXPECT_EQ(found != FALSE, !sink.studies.empty());
        return sink.studies;
    }
    // The last part of each mounted folder, in the order the program keeps them.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const CString& folder : GetMountedImageDatabaseFolders())
            names.push_back(std::filesystem::path(folder.GetString()).filename().string());
        return names;
    }

    qm::test::TempFolder root{"mounted-dbs"};
    std::vector<std::string> boxes;
};

TEST_F(MountedDatabases, PrimaryAndSupplementalAreNeverMountedAndVariablesAreExpanded)
{
    const CString temp = OSPExpandPathVariables("%Temp%");
    // The first list entry is built as %Temp%/<name of root>/alpha, which leads to the right place
    // only if the scratch folder lies directly in the temporary folder.
    ASSERT_EQ(root.path().parent_path().string(), std::filesystem::path(temp.GetString()).lexically_normal().string())
        << "the scratch folder lies in the temporary folder";
    CStringArray list;
    list.Add(("%Temp%/" + root.path().filename().string() + "/alpha").c_str());
    list.Add((Folder("primary") + "/").c_str());  // the primary one, written differently
    list.Add(Folder("beta").c_str());
    // Leads to "supplement" by way of "beta/..", so it is recognised only if folders are compared
    // in normal form and not as text.
    list.Add((Folder("beta") + "/../supplement").c_str());
    list.Add("/nonexistent/folder/db");
    theConfiguration.m_supplementalDatabaseFolder = Folder("supplement").c_str();
    // Of the five entries the primary and the supplemental one are left out without a box and the
    // last cannot be mounted, which leaves alpha and beta.
    MountImageDatabases(list);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(boxes.size(), 2u);  // the engine's own, then which database is left out
    EXPECT_EQ(boxes.back(), "Mounting Additional Database Error: Warning!!  The following additional database could not "
                        "be mounted: '/nonexistent/folder/db'");
    EXPECT_TRUE(HasMountedImageDatabases());

    // Without a supplemental folder the primary one is still left out.
    theConfiguration.m_supplementalDatabaseFolder.Empty();
    // Mounting again without unmounting replaces the earlier set: alpha and beta appear once each,
    // and the former supplemental folder now counts as an ordinary one.
    MountImageDatabases(list);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta", "supplement"}));
    UnmountImageDatabases();
    EXPECT_FALSE(HasMountedImageDatabases());
    // With nothing mounted the query returns FALSE, even with no filter and no sink.
    EXPECT_FALSE(QueryMountedImageDatabases(nullptr, nullptr, FALSE, nullptr));
}

TEST_F(MountedDatabases, SearchStopsAtTheFirstDatabaseWithResultsUnlessQueryAll)
{
    // `order` is the list to mount and `found` the expected "study@folder" results in the order
    // they arrive. P-1 is in both databases, P-2 only in beta and P-9 in neither, so the last case
    // finds nothing although every database is searched.
    struct Case {
        std::vector<std::string> order;
        int queryAll;
        const char* patientId;
        std::vector<std::string> found;
    } cases[] = {
        {{"alpha", "beta"}, 0, "P-1", {"9.1@alpha"}},
        {{"beta", "alpha"}, 0, "P-1", {"9.2@beta"}},  // a move changes the search order
        {{"alpha", "beta"}, 1, "P-1", {"9.1@alpha", "9.2@beta"}},
        {{"alpha", "beta"}, 0, "P-2", {"9.3@beta"}},  // nothing in alpha: the search goes on
        {{"alpha", "beta"}, 1, "P-9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order[0] + " " + c.patientId + " all " + std::to_string(c.queryAll));
        CStringArray list;
        for (const std::string& name : c.order)
            list.Add(Folder(name).c_str());
        MountImageDatabases(list);
        // Set after mounting, since it governs the search and not which folders are mounted.
        theConfiguration.m_queryAllDatabases = c.queryAll;
        EXPECT_EQ(Query(c.patientId), c.found);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MountedDatabases, FollowUpQueriesRunOnTheDatabaseOfTheFolder)
{
    CStringArray list;
    list.Add(Folder("alpha").c_str());
    list.Add(Folder("beta").c_str());
    MountImageDatabases(list);
    _KRMImageEntry filter{};
    // Study 9.3 exists only in beta, so a hit or a miss shows which database was asked.
    KRMSetUidField(filter.studyInstanceUid, "9.3");
    Sink sink;
    // The folder need not be spelled as it was when mounted: "alpha/../beta/" finds beta.
    EXPECT_TRUE(QueryMountedImageDatabaseSecondLevel((Folder("alpha") + "/../beta/").c_str(), &filter, &sink, FALSE,
                                                     nullptr));
    EXPECT_EQ(sink.series, 1);
    // The same sink is used again, so the count must start over for the next check to mean
    // anything.
    sink.series = 0;
    QueryMountedImageDatabaseSecondLevel(Folder("alpha").c_str(), &filter, &sink, FALSE, nullptr);
    EXPECT_EQ(sink.series, 0);  // that study is not in alpha
    // A valid database lies in this folder, but it is not mounted, so the query is refused just
    // like the one for a folder that does not exist.
    EXPECT_FALSE(QueryMountedImageDatabaseSecondLevel(Folder("primary").c_str(), &filter, &sink, FALSE, nullptr));
    EXPECT_FALSE(QueryMountedImageDatabaseThirdLevel(Folder("nowhere").c_str(), &filter, &sink, FALSE, nullptr));
    CStringArray paths;
    EXPECT_FALSE(ListFilesOfMountedImageDatabase(Folder("nowhere").c_str(), "9.3", "", "", &paths));
    // The files of the study in the database of the folder given, not elsewhere.
    std::filesystem::create_directories(Folder("beta") + "/Images");
    // The image 2.2 of study 9.3 belongs to this name: its SOP instance UID with ".DIC" added, in
    // the Images folder of the database.
    std::ofstream(Folder("beta") + "/Images/2.2.DIC") << "x";
    EXPECT_FALSE(ListFilesOfMountedImageDatabase(Folder("alpha").c_str(), "9.3", "", "", &paths));
    ASSERT_TRUE(ListFilesOfMountedImageDatabase(Folder("beta").c_str(), "9.3", "", "", &paths));
    // The same array went through the failed calls before, so a size of 1 also shows that nothing
    // from them remains.
    ASSERT_EQ(paths.GetSize(), 1);
    EXPECT_EQ(std::filesystem::path(paths[0].GetString()).filename(), "2.2.DIC");
    EXPECT_TRUE(IsSameDatabaseFolder("/a/b/../c/", "/a/c"));
    EXPECT_FALSE(IsSameDatabaseFolder("/a/C", "/a/c"));  // Linux paths keep their case
    // An empty folder matches nothing, not even another empty one, so two unset folders do not
    // count as the same database.
    EXPECT_FALSE(IsSameDatabaseFolder("", ""));
}

}  // namespace
}  // namespace mounted_image_databases_test
