// The site defaults file, written by python's configparser as an installer
// would write it.
#include <gtest/gtest.h>

#include <strings.h>

#include "configuration/program_configuration.h"
#include "configuration/real_time_filter_lookup.h"
#include "configuration/site_defaults.h"
#include "configuration_test_root.h"
#include "test_server_list.h"

namespace {

using qm::test::ConfigurationRoot;
using qm::test::MemoryCaptureSwitches;
using qm::test::MemoryServerList;
using ServerListInstall = qm::test::Installed<IDicomServerList, InstallDicomServerList>;
using SwitchInstall = qm::test::Installed<ICaptureSwitches, InstallCaptureSwitches>;

// Sections as "[SECTION] KEY=value" lines, written through configparser.
void WriteIni(ConfigurationRoot& root, const std::string& lines)
{
    // A line is cut at the first "] " and then at the first "=", so "[PROXY] PORT=8080x" becomes
    // section PROXY, key PORT, value 8080x, and a value may itself contain "=". The str option
    // transform keeps the keys' letter case, which configparser would otherwise lower, and without
    // interpolation a percent sign stays as it is. configparser writes "key = value" with blanks
    // around the sign, so the reader has to cope with those.
    const std::string script = R"(
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
for line in sys.stdin.read().splitlines():
    if not line.strip():
        continue
    section, rest = line.split('] ', 1)
    key, value = rest.split('=', 1)
    section = section.lstrip('[')
    if not ini.has_section(section):
        ini.add_section(section)
    ini.set(section, key, value)
with open(sys.argv[1], 'w') as f:
    ini.write(f)
)";
    // Python's open does not create folders, so the target folder has to be there first.
    std::filesystem::create_directories(root.Bin());
    const auto result = qm::test::RunCommand(
        {"python3", "-c", script, (root.Bin() / "ConfigurationDefaults.INI").string()}, lines);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

TEST(SiteDefaults, SwitchValues)
{
    // Letter case does not matter, and Enable, y and true count as well as yes. "On" and the empty
    // text are FALSE.
    const std::pair<const char*, BOOL> cases[] = {{"yes", TRUE}, {"YES", TRUE}, {"On", FALSE}, {"0", FALSE},
                                                  {"Enable", TRUE}, {"y", TRUE}, {"true", TRUE}, {"", FALSE}};
    for (const auto& [text, on] : cases)
        EXPECT_EQ(ParseIniBoolean(text), on) << text;
}

TEST(SiteDefaults, MissingFileChangesNothing)
{
    ConfigurationRoot root;
    CProgramConfiguration store;
    // A marker value: if anything were applied or reset without a file, the 1 would not survive.
    store.m_proxyPort = 1;
    EXPECT_FALSE(ApplySiteDefaults(store));
    EXPECT_EQ(store.m_proxyPort, 1);
    EXPECT_FALSE(UseDefaultsWithoutPrompt());
}

TEST(SiteDefaults, KeysReachTheStore)
{
    ConfigurationRoot root;
    // One file with many keys, whose lists use different separators on purpose: comma, semicolon,
    // blank and mixtures of them.
    WriteIni(root,
             "[PROXY] ENABLE=yes\n[PROXY] IP=10.1.2.3\n[PROXY] PORT=8080x\n"
             "[SETUPWIZARD] PREVENTDISPLAY=On\n"
             "[DATAENTRY] AUTOMATCHENABLE=QueryID,WorklistID\n"
             "[DATAENTRY] AUTOMATCHDISABLE=WORKLISTID\n"
             "[DATAENTRY] AUTOWILDCARDING=QueryNameEnd WorklistIDFront\n"
             "[IMAGEHANDLING] SAVEMODIFIEDIMAGES=DerivativePlus\n"
             "[DATAENTRY] QUERYMODALITIES=IO;PX, CR\n"
             "[DATAENTRY] WORKLISTMODALITIES=EnabledIXDLLs\n"
             "[MULTIPLEIMAGEPRINT] FORMAT=3\n"
             "[INTERFACE] STATIONTYPE=capture\n"
             "[BRIDGEDDATA] BRIDGEDDATAENTRYONLY=1\n[BRIDGEDDATA] BRIDGEDDATAENTRYONLYVIEW=0\n"
             "[PERMISSIONS] REQUIRESPERMISSION=ImageExport, ManualDataEntry\n"
             "[IMAGEFORWARDING] ADDTOIMAGESMENUSERVERLIST=PACS;Archive\n"
             "[CONFIGURATION] USEDEFAULTSNOPROMPT=TRUE\n"
             "[IMAGES] RTF=Sharpen.RTF\n");
    // Knows one filter name only. The id needs more than 32 bits, so a cut to int anywhere on its
    // way into the store would show.
    InstallRealTimeFilterLookup([](const char* name, uint64_t& id) {
        id = 0x1234567890ULL;
        return std::string(name) == "Sharpen.RTF";
    });
    CProgramConfiguration store;
    // Cleared first, so that a 1 found afterwards can come only from the file.
    store.m_queryAutoMatchIds = store.m_queryAutoMatchLastNames = 0;
    store.m_worklistAutoMatchIds = store.m_worklistAutoMatchLastNames = 0;
    ASSERT_TRUE(ApplySiteDefaults(store));
    EXPECT_EQ(store.m_enableProxyRetrieval, 1);
    EXPECT_STREQ(store.m_proxyAddress.GetString(), "10.1.2.3");
    // The port was given as 8080x: the leading digits are taken and the rest is dropped.
    EXPECT_EQ(store.m_proxyPort, 8080);
    EXPECT_EQ(store.m_initialSetupDone, 0);  // "On" is no switch word
    // QueryID and WorklistID on, nothing else; then the worklist one off again.
    EXPECT_EQ(store.m_queryAutoMatchIds, 1);
    EXPECT_EQ(store.m_queryAutoMatchLastNames, 0);
    // WorklistID is in the enabling list and in the disabling one; the disabling key is applied
    // last, so it wins.
    EXPECT_EQ(store.m_worklistAutoMatchIds, 0);
    EXPECT_EQ(store.m_worklistAutoMatchLastNames, 0);
    // The two words each set a bit of their own, 2 and 64, and the bits are combined to 66.
    EXPECT_EQ(store.m_autoWildcards, 2 | 64);
    EXPECT_EQ(store.m_modifiedImageSaving, 3);
    EXPECT_EQ(store.m_queryModalityChoice, 2);
    // "IO;PX, CR" gives three entries: the comma and blank together make one gap, with no empty
    // entry between them and no blank left before CR.
    ASSERT_EQ(store.m_queryModalities.GetSize(), 3);
    EXPECT_STREQ(store.m_queryModalities[2].GetString(), "CR");
    // A list of modalities gives choice 2 above; the word EnabledIXDLLs gives choice 3 instead.
    EXPECT_EQ(store.m_worklistModalityChoice, 3);
    // FORMAT=3 reaches two fields: the format is switched on as 1 and the 3 becomes the number of
    // images per page.
    EXPECT_EQ(store.m_multipleImagePrintFormat, 1);
    EXPECT_EQ(store.m_imagesPerPage, 3);
    EXPECT_EQ(store.m_stationType, 2);
    EXPECT_EQ(store.m_bridgedDataEntryOnly, 1);
    EXPECT_EQ(store.m_preventManualEntryCapture, 1);
    EXPECT_EQ(store.m_preventManualEntryView, 0);
    EXPECT_EQ(store.m_imageExportNeedsPermission, 1);
    EXPECT_EQ(store.m_manualEntryNeedsPermission, 1);
    // ImagePrint is not in the permission list, so it stays off while the two named ones are on.
    EXPECT_EQ(store.m_imagePrintNeedsPermission, 0);
    EXPECT_EQ(store.m_imageMenuServers.GetSize(), 2);
    EXPECT_TRUE(UseDefaultsWithoutPrompt());
    EXPECT_EQ(store.m_defaultRealTimeFilterId, 0x1234567890LL);
    // The lookup is shared by the process and must be taken out again, as the next test relies on
    // there being none.
    InstallRealTimeFilterLookup(nullptr);
}

// Without a filter lookup the key changes nothing.
TEST(SiteDefaults, AnUnknownFilterIsIgnored)
{
    ConfigurationRoot root;
    WriteIni(root, "[IMAGES] RTF=Sharpen.RTF\n");
    CProgramConfiguration store;
    // The file itself still counts as applied; only the filter id stays at 0.
    ASSERT_TRUE(ApplySiteDefaults(store));
    EXPECT_EQ(store.m_defaultRealTimeFilterId, 0);
}

TEST(SiteDefaults, SavingWordsInTheirOrder)
{
    // DerivativeOverwrite contains both Overwrite and Derivative, yet must give 4 and not 1 or 2,
    // so the longer words have to be tried before the shorter ones they contain. The lower-case
    // "derivative" shows that letter case does not matter.
    const std::pair<const char*, int> cases[] = {
        {"DerivativeOverwrite", 4}, {"DerivativePlus", 3}, {"Overwrite", 1}, {"derivative", 2}, {"none", 0}};
    for (const auto& [word, value] : cases) {
        ConfigurationRoot root;
        WriteIni(root, std::string("[IMAGEHANDLING] SAVEMODIFIEDIMAGES=") + word + "\n");
        CProgramConfiguration store;
        ASSERT_TRUE(ApplySiteDefaults(store));
        EXPECT_EQ(store.m_modifiedImageSaving, value) << word;
    }
}

// For a valid definition the last field is null and is not looked at; for an invalid one it is a
// piece of text that the message must contain.
struct ServerCase {
    const char* value;
    bool valid;
    const char* missing;  // in the report
};

TEST(SiteDefaults, ServerDefinitions)
{
    // The first five pieces are required: name, address, port, server AE title and client AE
    // title. Up to four more may follow, and quotes around a piece are dropped. The first two rows
    // are used again by index below, so they must keep their places.
    const ServerCase cases[] = {
        {"PACS, 10.0.0.5, 104, PACS_AE, QMKRM", true, nullptr},
        {"\"PACS\", \"10.0.0.5\", 104, PACS_AE, QMKRM, 1004, tls, /etc/cert.pem, disabled", true, nullptr},
        {"PACS, 10.0.0.5, port, PACS_AE, QMKRM", false, "port"},
        {"PACS, 10.0.0.5, 104, PACS_AE", false, "does not appear to be valid"},
        {", 10.0.0.5, 104, PACS_AE, QMKRM", false, "server name"},
        {"PACS, , 104, PACS_AE, QMKRM", false, "IP address"},
        {"PACS, 10.0.0.5, , PACS_AE, QMKRM", false, "port"},
        {"PACS, 10.0.0.5, 104, , QMKRM", false, "AE title"},
        {"PACS, 10.0.0.5, 104, PACS_AE, ", false, "client AE title"},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A new root for each case starts with no boxes, so the count of one belongs to this case
        // alone.
        ConfigurationRoot root;
        CDicomServerDefinition server;
        EXPECT_EQ(ParseIniServerDefinition("SERVERDEFINITION1", c.value, server), c.valid ? TRUE : FALSE);
        if (!c.valid) {
            ASSERT_EQ(root.boxes.size(), 1u);
            EXPECT_EQ(root.boxes[0].caption, "Invalid DICOM Server Definition In Default INI File");
            EXPECT_NE(root.boxes[0].text.find("SERVERDEFINITION1"), std::string::npos);
            EXPECT_NE(root.boxes[0].text.find(c.missing), std::string::npos) << root.boxes[0].text;
            continue;
        }
        EXPECT_TRUE(root.boxes.empty());
        EXPECT_STREQ(server.name.GetString(), "PACS");
        EXPECT_STREQ(server.host.GetString(), "10.0.0.5");
        EXPECT_EQ(server.port, 104u);
        // Flags 3 combine retrieval and storage; a definition from the file always gets both here,
        // as it has no piece for the type.
        EXPECT_EQ(server.typeFlags, 3u);
        EXPECT_TRUE(server.IsRetrievalServer() && server.IsStorageServer());
    }
    // The first two rows are parsed again for the optional pieces. With five pieces the client
    // port is 0, there is no encryption and the server is enabled; with nine each of these is
    // taken from the text.
    CDicomServerDefinition fivePieces, nine;
    EXPECT_TRUE(ParseIniServerDefinition("K", cases[0].value, fivePieces));
    EXPECT_EQ(fivePieces.clientPort, 0u);
    EXPECT_EQ(fivePieces.encryption, CDicomServerDefinition::NoEncryption);
    EXPECT_TRUE(fivePieces.enabled);
    EXPECT_TRUE(ParseIniServerDefinition("K", cases[1].value, nine));
    EXPECT_EQ(nine.clientPort, 1004u);
    EXPECT_EQ(nine.encryption, CDicomServerDefinition::Tls);
    EXPECT_STREQ(nine.certificateFile.GetString(), "/etc/cert.pem");
    EXPECT_FALSE(nine.enabled);
}

// Definitions go from SERVERDEFINITION upwards until one is absent; a name
// already in the list is replaced only when asked.
TEST(SiteDefaults, ServersReachTheList)
{
    for (bool update : {false, true}) {
        SCOPED_TRACE(update);
        ConfigurationRoot root;
        MemoryServerList list;
        list.servers.push_back(MemoryServerList::Server("PACS", 3));
        list.servers.push_back(MemoryServerList::Server("Store", 1));
        // Declared after the list it points to, so it is destroyed before the list is.
        ServerListInstall installed(&list);
        // The plain SERVERDEFINITION comes first, then 1. Number 2 is absent, so reading stops
        // there and 3 is not reached although it is well formed.
        WriteIni(root, std::string("[DICOMSERVER] UPDATEEXISTINGDEFINITIONS=") + (update ? "yes" : "no") +
                           "\n[DICOMSERVER] SERVERDEFINITION=PACS, 10.9.9.9, 11112, NEW_AE, QMKRM\n"
                           "[DICOMSERVER] SERVERDEFINITION1=Archive, 10.0.0.7, 104, ARCH, QMKRM\n"
                           "[DICOMSERVER] SERVERDEFINITION3=Never, 10.0.0.8, 104, NEVER, QMKRM\n"
                           "[IMAGEFORWARDING] FORWARDTOSERVERSLIST=store;ARCHIVE\n");
        CProgramConfiguration store;
        ASSERT_TRUE(ApplySiteDefaults(store));
        // Two servers were there and only Archive is added: PACS is replaced or left alone under
        // its own name, never listed twice.
        ASSERT_EQ(list.servers.size(), 3u);
        EXPECT_STREQ(list.servers[0].host.GetString(), update ? "10.9.9.9" : "127.0.0.1");
        EXPECT_STREQ(list.servers[2].name.GetString(), "Archive");
        EXPECT_EQ(list.FindByName("Never"), -1);
        // Forwarding marks are set before the new servers arrive.
        EXPECT_FALSE(list.servers[0].forwarding);
        // The file says "store" and the list "Store": forwarding names match without regard to
        // letter case.
        EXPECT_TRUE(list.servers[1].forwarding);
    }
}

TEST(SiteDefaults, SERVERDEFINITIONAndDATABASE1GapsEndTheReading)
{
    ConfigurationRoot root;
    MemoryServerList list;
    ServerListInstall installed(&list);
    std::filesystem::create_directories(root.Root() / "db2");
    // The folder is made a proper database folder, so only the gap in the numbering can keep it
    // out.
    qm::test::WriteWhole(root.Root() / "db2" / "KRMDatabase.KRMDB", "x");
    // Both series start at their second possible key: the definition without a number and
    // DATABASE1 are absent, so nothing of either is read and no list changes.
    WriteIni(root, "[DICOMSERVER] SERVERDEFINITION1=Archive, 10.0.0.7, 104, ARCH, QMKRM\n"
                   "[ADDITIONALDATABASES] DATABASE2=" + (root.Root() / "db2").string() + "\n");
    CProgramConfiguration store;
    ASSERT_TRUE(ApplySiteDefaults(store));
    EXPECT_TRUE(list.servers.empty());
    EXPECT_EQ(store.m_additionalDatabaseFolders.GetSize(), 0);
}

TEST(SiteDefaults, AdditionalDatabasesAreCheckedOneByOne)
{
    // Unlike a gap, a bad folder does not end the reading: the first three entries are each
    // reported and skipped, and the fourth is still added.
    ConfigurationRoot root;
    std::filesystem::create_directories(root.Root() / "good");
    qm::test::WriteWhole(root.Root() / "good" / "KRMDatabase.KRMDB", "x");
    std::filesystem::create_directories(root.Root() / "empty");
    // The database file's name is in lower case here. That does not count as the expected file, so
    // the folder is refused like the empty one.
    qm::test::WriteWhole(root.Root() / "lower" / "krmdatabase.krmdb", "x");
    WriteIni(root, "[ADDITIONALDATABASES] DATABASE1=" + (root.Root() / "missing").string() +
                       "\n[ADDITIONALDATABASES] DATABASE2=" + (root.Root() / "empty").string() +
                       "\n[ADDITIONALDATABASES] DATABASE3=" + (root.Root() / "lower").string() +
                       "\n[ADDITIONALDATABASES] DATABASE4=" + (root.Root() / "good").string() + "\n");
    CProgramConfiguration store;
    ASSERT_TRUE(ApplySiteDefaults(store));
    ASSERT_EQ(store.m_additionalDatabaseFolders.GetSize(), 1);
    EXPECT_EQ(std::string(store.m_additionalDatabaseFolders[0].GetString()), (root.Root() / "good").string());
    ASSERT_EQ(root.boxes.size(), 3u);
    EXPECT_EQ(root.boxes[0].caption, "Invalid Directory Specified");
    // A folder that does not exist gets the plain message; the remark in brackets is only for one
    // that exists without a database file.
    EXPECT_EQ(root.boxes[0].text.find("(it did not appear"), std::string::npos);
    EXPECT_NE(root.boxes[1].text.find("(it did not appear to be a database directory)"), std::string::npos);
    EXPECT_NE(root.boxes[1].text.find("\n\n" + (root.Root() / "empty").string()), std::string::npos);
}

TEST(SiteDefaults, CaptureSwitches)
{
    struct SwitchCase {
        const char* lines;
        std::map<std::string, bool> expected;
    };
    // ENABLE and DISABLE touch just the named switches, while the ONLY forms also set all others
    // to the opposite. In the second row Sensor keeps its old value, and in the third it is turned
    // off without being named. The names pano/camera show that a slash separates and letter case
    // is ignored.
    const SwitchCase cases[] = {
        {"[IMAGINGEXTENSIONS] ENABLE=All\n", {{"Sensor", true}, {"Pano", true}, {"Camera", true}}},
        {"[IMAGINGEXTENSIONS] DISABLE=pano/camera\n", {{"Sensor", true}, {"Pano", false}, {"Camera", false}}},
        {"[IMAGINGEXTENSIONS] ONLYENABLE=Pano\n", {{"Sensor", false}, {"Pano", true}, {"Camera", false}}},
        {"[IMAGINGEXTENSIONS] ONLYDISABLE=Pano\n", {{"Sensor", true}, {"Pano", false}, {"Camera", true}}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.lines);
        ConfigurationRoot root;
        MemoryCaptureSwitches switches;
        // A mixed start, so that both turning on and turning off can be seen. ONLYDISABLE=Pano
        // ends in this same state, so for that row the save count is what shows the key was
        // handled.
        switches.switches = {{"Sensor", true}, {"Pano", false}, {"Camera", true}};
        SwitchInstall installed(&switches);
        WriteIni(root, c.lines);
        CProgramConfiguration store;
        ASSERT_TRUE(ApplySiteDefaults(store));
        EXPECT_EQ(switches.switches, c.expected);
        // The switches are saved once per run, not once per changed switch.
        EXPECT_EQ(switches.saves, 1);
    }
}

}  // namespace
