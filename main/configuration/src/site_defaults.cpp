/*
 * Applies a site's ConfigurationDefaults.INI, found in the Bin folder, to a configuration.
 * ApplySiteDefaults has ApplyFields overwrite a copy of the fields wherever the file has a key,
 * puts the copy back in one step, and then passes forwarding choices, capture switches and server
 * definitions to their own stores. SiteFile does the reading, and a key that is absent leaves its
 * target as it was. Several keys hold words that are searched for as parts of the text, so the
 * order of the tests matters where one word contains another. Some members are set by more than
 * one key, and there the later line wins.
 */
#include "configuration/site_defaults.h"

#include <strings.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>

#include "configuration/ixdll_switches.h"
#include "configuration/program_configuration.h"
#include "configuration/real_time_filter_lookup.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/settings_repository.h"
#include "utility/string_functions_search.h"
#include "utility/text_splitter.h"

namespace {

constexpr const char* kServerCaption = "Invalid DICOM Server Definition In Default INI File";
// Any of these characters ends a name, so CR/DX;PX is three names. A name that itself contains a
// slash cannot be written in such a list.
constexpr const char* kNameListSeparators = ",;\t/\\";

// Finds the word anywhere in the text, even inside a longer word, and ignores letter case: INSTALL
// contains ALL. Callers must therefore test a longer word before a shorter one that is part of it.
bool Contains(const CString& text, const char* word)
{
    CString upperText = text;
    upperText.MakeUpper();
    CString upperWord = word;
    upperWord.MakeUpper();
    return upperText.Find(upperWord) >= 0;
}

// Compares whole names, unlike Contains, so a server called MAIN is not found through an entry
// MAIN2.
bool InList(const CStringArray& list, const char* name)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i].CompareNoCase(name) == 0)
            return true;
    return false;
}

// One read of the file; every accessor does nothing when the key is absent.
class SiteFile {
public:
    explicit SiteFile(const CString& path) : m_path(path) {}

    bool Text(const char* section, const char* key, CString& value) const
    {
        // The repository can mark a missing key by a special value instead of a failure, so both
        // are tested. That marker ends up in value even though the result is false, which is why
        // the accessors below read into a local first.
        return m_repository.ReadString(section, key, value, m_path) && value != COSPRepository::kKeyNotFound;
    }
    void Switch(const char* section, const char* key, int32_t& member) const
    {
        // A key that is present always decides: any text other than the words for on, such as OFF
        // or a misspelling, sets the member to 0.
        CString value;
        if (Text(section, key, value))
            member = ParseIniBoolean(value) ? 1 : 0;
    }
    void Number(const char* section, const char* key, int32_t& member) const
    {
        CString value;
        // Text that does not start with a number gives 0, and whatever follows the digits is
        // ignored: 30sec gives 30.
        if (Text(section, key, value))
            member = static_cast<int32_t>(std::atol(value));
    }
    void String(const char* section, const char* key, CString& member) const
    {
        CString value;
        if (Text(section, key, value))
            member = value;
    }
    bool NameList(const char* section, const char* key, CStringArray& list) const
    {
        CString value;
        if (!Text(section, key, value))
            return false;
        // Emptied only once the key is known to exist, so that the names from the file replace the
        // old ones instead of joining them.
        list.RemoveAll();
        OSPSplitString(value, list, kNameListSeparators, TRUE, TRUE);
        return true;
    }

private:
    CString m_path;
    COSPRepository m_repository;
};

using WordTargets = std::initializer_list<std::pair<const char*, int32_t*>>;

void SetWords(const SiteFile& ini, const char* key, int32_t value, WordTargets targets)
{
    CString words;
    if (!ini.Text("DATAENTRY", key, words))
        return;
    // Every word is tried, so one key can set several members; those whose word is not in the text
    // keep their value.
    for (const auto& [word, member] : targets)
        if (Contains(words, word))
            *member = value;
}

void ApplyCaptureSwitches(const SiteFile& ini)
{
    ICaptureSwitches& switches = GetCaptureSwitches();
    struct Rule {
        const char* key;
        bool first;  // the state of every plug-in before the named ones
        // When set, every plug-in first gets the state in first; otherwise that field is not used
        // and unnamed plug-ins keep their state.
        bool resetsAll;
        bool named;
    };
    const Rule rules[] = {
        {"ENABLE", true, false, true},
        {"DISABLE", false, false, false},
        {"ONLYENABLE", false, true, true},
        {"ONLYDISABLE", true, true, false},
    };
    // The rules run in table order whatever their order in the file, so a plug-in named under both
    // ENABLE and DISABLE ends up off.
    for (const Rule& rule : rules) {
        CStringArray names;
        if (!ini.NameList("IMAGINGEXTENSIONS", rule.key, names))
            continue;
        // With ONLYENABLE and the names A and B, all plug-ins are switched off here and then A and
        // B are switched on below. The other order would switch the named ones off again.
        if (rule.resetsAll)
            switches.SetAll(rule.first);
        // ALL is a keyword just for ENABLE and DISABLE. Under the two ONLY keys it is treated as
        // the name of a plug-in.
        if (!rule.resetsAll && InList(names, "ALL")) {
            switches.SetAll(rule.named);
        } else {
            for (INT_PTR i = 0; i < names.GetSize(); ++i)
                switches.Set(names[i], rule.named);
        }
        switches.Save();
    }
}

void ApplyAdditionalDatabases(const SiteFile& ini, CStringArray& folders)
{
    // The keys are numbered from 1 without gaps: with DATABASE1 and DATABASE3 present, the search
    // stops at the missing DATABASE2 and never reaches the third. A folder that is refused causes
    // a warning, but the numbers after it are still read.
    for (int n = 1;; ++n) {
        CString key;
        key.Format("DATABASE%d", n);
        CString folder;
        if (!ini.Text("ADDITIONALDATABASES", key, folder))
            return;
        CString databaseFile;
        // An existing folder is accepted as a database only if it holds this file.
        databaseFile.Format("%s/KRMDatabase.KRMDB", folder.GetString());
        if (!OSPFolderExists(folder))
            OSPMessageBoxWarning("Invalid Directory Specified",
                                 "An invalid additional database directory was specified in the "
                                 "ConfigurationDefaults.INI file.  This directory will be ignored.\n\n%s",
                                 folder.GetString());
        else if (!OSPFileExists(databaseFile))
            OSPMessageBoxWarning("Invalid Directory Specified",
                                 "An invalid additional database directory was specified in the "
                                 "ConfigurationDefaults.INI file (it did not appear to be a database directory).  "
                                 "This directory will be ignored.\n\n%s",
                                 folder.GetString());
        else
            folders.Add(folder);
    }
}

void ApplyServerDefinitions(const SiteFile& ini)
{
    CString update;
    const bool updateExisting = ini.Text("DICOMSERVER", "UPDATEEXISTINGDEFINITIONS", update) && ParseIniBoolean(update);
    IDicomServerList& list = GetDicomServerList();
    // The first key has no number and the next is SERVERDEFINITION1. The search stops at the first
    // key that is missing, so numbered definitions are not read unless the one without a number is
    // there.
    for (int n = 0;; ++n) {
        CString key = "SERVERDEFINITION";
        if (n > 0)
            key.Format("SERVERDEFINITION%d", n);
        CString value;
        if (!ini.Text("DICOMSERVER", key, value))
            return;
        CDicomServerDefinition definition;
        // The parser has already told the operator what is wrong; one bad definition does not keep
        // the following ones from being read.
        if (!ParseIniServerDefinition(key, value, definition))
            continue;
        // Servers are matched by name. One that is already in the list keeps its settings unless
        // the file asks for updates, so choices made on the workstation survive a repeated run.
        const int existing = list.FindByName(definition.name);
        if (existing < 0)
            list.Add(definition);
        else if (updateExisting)
            list.Update(existing, definition);
    }
}

void ApplyForwardingServers(const SiteFile& ini)
{
    CStringArray names;
    if (!ini.NameList("IMAGEFORWARDING", "FORWARDTOSERVERSLIST", names))
        return;
    IDicomServerList& list = GetDicomServerList();
    const std::vector<CDicomServerDefinition> servers = list.GetDefinitions();
    // The position in this copy is used as the index into the list, so both must have the same
    // order. Every storage server is set one way or the other: those not named in the key stop
    // forwarding, and servers of other kinds are left alone.
    for (size_t i = 0; i < servers.size(); ++i)
        if (servers[i].IsStorageServer())
            list.SetForwarding(static_cast<int>(i), InList(names, servers[i].name));
}

// The order of these lines is a ranking, because several members are set from two sections.
// ENABLEIMAGEPURGING under IMAGEPURGING, for example, comes after IMAGEPURGE under IMAGEFORWARDING
// and so overrides it.
void ApplyFields(const SiteFile& ini, CProgramConfigurationFields& c)
{
    ini.String("DATABASE", "DATABASE", c.m_imageDatabaseFolder);
    ini.String("DATABASE", "DATABASESUPPLEMENTAL", c.m_supplementalDatabaseFolder);
    ini.Switch("PROXY", "ENABLE", c.m_enableProxyRetrieval);
    ini.String("PROXY", "IP", c.m_proxyAddress);
    ini.Number("PROXY", "PORT", c.m_proxyPort);
    ini.Switch("BARCODESCANNING", "ENABLE", c.m_enableBarcodeScanning);
    ini.Switch("BARCODESCANNING", "IMMEDIATESCAN", c.m_proceedImmediatelyWithScan);
    // The wizard is kept away by marking the initial setup as already done.
    ini.Switch("SETUPWIZARD", "PREVENTDISPLAY", c.m_initialSetupDone);
    ini.Switch("ADDITIONALDATABASES", "ENABLE", c.m_enableMultipleDatabases);
    ini.Switch("ADDITIONALDATABASES", "PROMPT", c.m_promptForDatabase);
    ini.Switch("ADDITIONALDATABASES", "ENABLEQUERY", c.m_enableMultipleDatabaseSearch);
    ini.Switch("ADDITIONALDATABASES", "QUERYALL", c.m_queryAllDatabases);
    ApplyAdditionalDatabases(ini, c.m_additionalDatabaseFolders);

    CString value;
    // A value of 2, 3 or 4 selects format 1 and is also the number of images per page, so 3 gives
    // format 1 with three images. The other formats leave that number alone, and a text that is
    // not recognised, such as 5, falls back to format 0.
    if (ini.Text("MULTIPLEIMAGEPRINT", "FORMAT", value)) {
        if (value.CompareNoCase("SEPARATE") == 0) {
            c.m_multipleImagePrintFormat = 0;
        } else if (value == "2" || value == "3" || value == "4") {
            c.m_multipleImagePrintFormat = 1;
            c.m_imagesPerPage = std::atoi(value);
        } else if (value.CompareNoCase("CONTACT") == 0) {
            c.m_multipleImagePrintFormat = 3;
        } else if (value.CompareNoCase("LAYOUT") == 0) {
            c.m_multipleImagePrintFormat = 2;
        } else {
            c.m_multipleImagePrintFormat = 0;
        }
    }
    ini.Switch("MESSAGES", "QUERYWARNING", c.m_allowQueryWarnings);
    ini.Switch("INTERFACE", "DISPLAYQUERYFORORDERSBUTTON", c.m_displayQueryForOrders);
    ini.Switch("INTERFACE", "ONSCREENKEYBOARD", c.m_showOnScreenKeyboards);
    if (ini.Text("INTERFACE", "STATIONTYPE", value))
        c.m_stationType = value.CompareNoCase("VIEW") == 0 ? 1 : value.CompareNoCase("CAPTURE") == 0 ? 2 : 0;
    // One key sets all three members, and the narrower keys after it can then relax a single one:
    // YES here with BRIDGEDDATAENTRYONLYVIEW set to NO leaves capture at 1 and view at 0. The
    // PREVENTMANUALDATAENTRY keys further down have the last word on those two.
    if (ini.Text("BRIDGEDDATA", "BRIDGEDDATAENTRYONLY", value))
        c.m_bridgedDataEntryOnly = c.m_preventManualEntryCapture = c.m_preventManualEntryView =
            ParseIniBoolean(value) ? 1 : 0;
    ini.Switch("BRIDGEDDATA", "BRIDGEDDATAENTRYONLYCAPTURE", c.m_preventManualEntryCapture);
    ini.Switch("BRIDGEDDATA", "BRIDGEDDATAENTRYONLYVIEW", c.m_preventManualEntryView);
    ini.Switch("BRIDGEDDATA", "AUTOWORKLISTQUERY", c.m_autoWorklistQueryOnBridge);
    ini.Switch("BRIDGEDDATA", "AUTOIMAGEQUERY", c.m_autoImageQueryOnBridge);
    ini.Number("DATAENTRY", "AUTOMATCHCHARACTERCOUNT", c.m_autoMatchCharacterCount);
    const WordTargets autoMatch = {
        {"ARROWS", &c.m_autoMatchArrowKeys},
        {"QUERYID", &c.m_queryAutoMatchIds},
        {"QUERYLASTNAME", &c.m_queryAutoMatchLastNames},
        {"QUERYFIRSTNAME", &c.m_queryAutoMatchFirstNames},
        {"QUERYAUTOPROGRESS", &c.m_queryAutoProgress},
        {"WORKLISTID", &c.m_worklistAutoMatchIds},
        {"WORKLISTLASTNAME", &c.m_worklistAutoMatchLastNames},
        {"WORKLISTFIRSTNAME", &c.m_worklistAutoMatchFirstNames},
        {"WORKLISTAUTOPROGRESS", &c.m_worklistAutoProgress},
    };
    // Enabling comes before disabling, so a word that stands in both keys ends at 0.
    SetWords(ini, "AUTOMATCHENABLE", 1, autoMatch);
    SetWords(ini, "AUTOMATCHDISABLE", 0, autoMatch);
    if (ini.Text("DATAENTRY", "AUTOWILDCARDING", value)) {
        static const std::pair<const char*, int32_t> kBits[] = {
            {"QUERYNAMEFRONT", 1},     {"QUERYNAMEEND", 2},     {"QUERYIDFRONT", 4},     {"QUERYIDEND", 8},
            {"WORKLISTNAMEFRONT", 16}, {"WORKLISTNAMEEND", 32}, {"WORKLISTIDFRONT", 64}, {"WORKLISTIDEND", 128},
        };
        // Starting from 0 makes the key replace the whole set instead of adding to it.
        // QUERYNAMEEND together with WORKLISTIDEND gives 2 + 128 = 130, and a text with none of
        // the words turns all wildcards off.
        c.m_autoWildcards = 0;
        for (const auto& [word, bit] : kBits)
            if (Contains(value, word))
                c.m_autoWildcards |= bit;
    }
    ini.String("DATAENTRY", "PATIENTIDPREFIXSTRING", c.m_patientIdPrefix);
    ini.String("DATAENTRY", "PATIENTIDPREFIXFORMAT", c.m_patientIdPrefixFormat);
    ini.Switch("DATAENTRY", "PATIENTIDPREFIXCAPTURE", c.m_prefixWhenCapturing);
    ini.Switch("DATAENTRY", "PATIENTIDPREFIXVIEW", c.m_prefixWhenViewing);
    ini.Switch("DATAENTRY", "PATIENTIDPREFIXBRIDGE", c.m_prefixBridged);
    ini.Switch("DATAENTRY", "PATIENTIDPREFIXWORKLIST", c.m_prefixWorklist);
    ini.Switch("DATAENTRY", "PREVENTMANUALDATAENTRYCAPTURE", c.m_preventManualEntryCapture);
    ini.Switch("DATAENTRY", "PREVENTMANUALDATAENTRYVIEW", c.m_preventManualEntryView);
    ini.Switch("DATAENTRY", "AUTOPROCEEDWITHIMAGEDISPLAY", c.m_autoProceedWithImageDisplay);
    ini.Switch("DATAENTRY", "DISPLAYMULTIPLEMATCHWARNINGMESSAGE", c.m_warnMultipleMatches);
    ini.Number("DATAENTRY", "PREVENTAUTOIMAGEDISPLAYSTUDYCOUNT", c.m_autoDisplayStudyCutoff);
    // This key and the next set the same members as AUTOPROCEEDWITHIMAGEDISPLAY and
    // PREVENTAUTOIMAGEDISPLAYSTUDYCOUNT above, and override them when both are present.
    ini.Switch("INTERFACE", "AUTOVIEWPATIENTIMAGES", c.m_autoProceedWithImageDisplay);
    ini.Number("INTERFACE", "AUTOVIEWPATIENTIMAGES_STUDYCOUNTCUTOFF", c.m_autoDisplayStudyCutoff);
    // A text with ALL or DENTAL in it selects a fixed choice and leaves the stored list alone.
    // Anything else is taken as a list of names: DX,PX gives choice 2 with those two modalities in
    // place of the old ones.
    if (ini.Text("DATAENTRY", "QUERYMODALITIES", value)) {
        if (Contains(value, "ALL")) {
            c.m_queryModalityChoice = 0;
        } else if (Contains(value, "DENTAL")) {
            c.m_queryModalityChoice = 1;
        } else {
            c.m_queryModalityChoice = 2;
            c.m_queryModalities.RemoveAll();
            OSPSplitString(value, c.m_queryModalities, kNameListSeparators, TRUE, TRUE);
        }
    }
    if (ini.Text("DATAENTRY", "WORKLISTMODALITIES", value)) {
        if (Contains(value, "ALL")) {
            c.m_worklistModalityChoice = 0;
        } else if (Contains(value, "DENTAL")) {
            // Only the worklist has this choice; in QUERYMODALITIES the same word would be taken
            // as the name of a modality.
            c.m_worklistModalityChoice = 1;
        } else if (Contains(value, "ENABLEDIXDLLS")) {
            c.m_worklistModalityChoice = 3;
        } else {
            c.m_worklistModalityChoice = 2;
            c.m_worklistModalities.RemoveAll();
            OSPSplitString(value, c.m_worklistModalities, kNameListSeparators, TRUE, TRUE);
        }
    }
    // The longer words must be tested first, since DERIVATIVEOVERWRITE also contains OVERWRITE and
    // DERIVATIVE. In this order it gives 4, while plain OVERWRITE gives 1, plain DERIVATIVE gives
    // 2 and unknown text gives 0.
    if (ini.Text("IMAGEHANDLING", "SAVEMODIFIEDIMAGES", value))
        c.m_modifiedImageSaving = Contains(value, "DERIVATIVEOVERWRITE") ? 4
                                  : Contains(value, "DERIVATIVEPLUS")    ? 3
                                  : Contains(value, "OVERWRITE")         ? 1
                                  : Contains(value, "DERIVATIVE")        ? 2
                                                                         : 0;
    // The key can only add requirements: a permission that is not named keeps its value and is
    // never set back to 0. ALLOWMANUALDATAENTRY and MANUALDATAENTRY lead to the same member, so it
    // does not matter that one contains the other.
    if (ini.Text("PERMISSIONS", "REQUIRESPERMISSION", value)) {
        const std::pair<const char*, int32_t*> permissions[] = {
            {"DATACORRECTION", &c.m_dataCorrectionNeedsPermission},
            {"IMAGETYPECHANGES", &c.m_imageTypeNeedsPermission},
            {"REPORTGENERATOR", &c.m_reportGeneratorNeedsPermission},
            {"IMAGEDELETION", &c.m_imageDeletionNeedsPermission},
            {"CALIBRATION", &c.m_calibrationNeedsPermission},
            {"MODIFIEDIMAGESAVING", &c.m_modifiedSavingNeedsPermission},
            {"MODIFYDOCTORLIST", &c.m_doctorListNeedsPermission},
            {"IMAGEIMPORT", &c.m_imageImportNeedsPermission},
            {"IMAGEEXPORT", &c.m_imageExportNeedsPermission},
            {"IMAGEPRINT", &c.m_imagePrintNeedsPermission},
            {"ALLOWMANUALDATAENTRY", &c.m_manualEntryNeedsPermission},
            {"MANUALDATAENTRY", &c.m_manualEntryNeedsPermission},
            {"VIEWIMAGES", &c.m_viewingNeedsPermission},
            {"CAPTUREIMAGES", &c.m_capturingNeedsPermission},
        };
        for (const auto& [word, member] : permissions)
            if (Contains(value, word))
                *member = 1;
    }
    ini.Switch("INTERFACE", "DONOTPROMPTFORSHORTCUTS", c.m_doNotPromptForShortcuts);
    ini.Switch("IMAGEFORWARDING", "IMAGEFORWARDING", c.m_enableImageForwarding);
    ini.Switch("IMAGEFORWARDING", "ADDTOIMAGESMENU", c.m_forwardingInImageMenu);
    ini.Switch("IMAGEFORWARDING", "FORWARDAFTERCAPTURE", c.m_continuouslyForwardImages);
    ini.Switch("IMAGEFORWARDING", "CONTINUOUSLYSENDIMAGES", c.m_continuouslyForwardImages);
    ini.Switch("IMAGEFORWARDING", "IMAGEPURGE", c.m_enableImagePurging);
    ini.Switch("IMAGEFORWARDING", "MOVEPURGEDIMAGESTORECYCLEBIN", c.m_purgeToRecycleBin);
    ini.Switch("IMAGEFORWARDING", "AUTOPURGEIMAGES", c.m_autoPurgeAfterForward);
    ini.Switch("IMAGEFORWARDING", "DONOTDISPLAYFORWARDINGBUTTON", c.m_hideForwardingButton);
    ini.Switch("IMAGEFORWARDING", "RESUBMITFAILEDCONNECTIONS", c.m_resubmitFailedStores);
    ini.Switch("IMAGEFORWARDING", "PREVENTFORWARDINGOFGHOSTED", c.m_preventForwardingGhosted);
    ini.Switch("IMAGEFORWARDING", "PREVENTFORWARDINGOFRETAKEN", c.m_preventForwardingRetaken);
    ini.Switch("IMAGEFORWARDING", "ADDNEWIMAGESTOTOSTORE", c.m_autoAddToStore);
    ini.Switch("IMAGEFORWARDING", "DISPLAYTOSTOREERRORS", c.m_warnNotAddedToStore);
    ini.Switch("IMAGEFORWARDING", "DISPLAYOPTIONALSERVERLIST", c.m_displayOptionalServerList);
    ini.Number("IMAGEFORWARDING", "RESUBMITATTEMPTS", c.m_resubmitAttempts);
    ini.Number("IMAGEFORWARDING", "RESUBMITDELAY", c.m_resubmitDelay);
    CStringArray servers;
    if (ini.NameList("IMAGEFORWARDING", "ADDTOIMAGESMENUSERVERLIST", servers))
        c.m_imageMenuServers.Copy(servers);
    uint64_t filter = 0;
    // The lookup has to be installed before the defaults are applied. Without it, or with a name
    // it does not know, the default filter stays as it was.
    if (ini.Text("IMAGES", "RTF", value) && FindRealTimeFilterId(value, filter))
        c.m_defaultRealTimeFilterId = static_cast<int64_t>(filter);
    ini.Switch("IMAGEPURGING", "ENABLEIMAGEPURGING", c.m_enableImagePurging);
    ini.Switch("IMAGEPURGING", "PURGETORECYCLEBIN", c.m_purgeToRecycleBin);
    ini.Switch("IMAGEPURGING", "AUTOPURGEAFTERSUCCESSFULFORWARD", c.m_autoPurgeAfterForward);
}

}  // namespace

// The folder comes from theConfiguration, even when the defaults are applied to another object.
CString GetSiteDefaultsFilePath()
{
    CString path;
    path.Format("%s/ConfigurationDefaults.INI", theConfiguration.GetBinFolder().GetString());
    return path;
}

BOOL ParseIniBoolean(const char* text)
{
    if (!text)
        return FALSE;
    // The whole text must match, in any letter case, so YES and yes are on, while ON and 2 are
    // off.
    for (const char* on : {"ENABLE", "1", "YES", "Y", "TRUE"})
        if (strcasecmp(text, on) == 0)
            return TRUE;
    return FALSE;
}

BOOL ParseIniServerDefinition(const char* key, const char* value, CDicomServerDefinition& definition)
{
    // The pieces are, in order, name, host, port, AE title, client AE title, client port,
    // encryption, certificate file and state. Main, pacs1, 104, MAIN, WS1, 0, TLS is thus an
    // enabled server with TLS and no certificate file.
    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(",");
    splitter.Split(value ? value : "");
    // Blanks after the commas come first: a quoted piece written after ", "
    // must lose its quotes too, or the host would be "\"10.0.0.5\"".
    splitter.TrimTokens();
    splitter.UnquoteTokens();
    // The second pass removes blanks that stood inside the quotes, so that a name of blanks alone
    // counts as missing.
    splitter.TrimTokens();
    // Only the first five pieces are required. The rest are still fetched below, which relies on
    // GetToken giving an empty text for a piece that is not there.
    if (splitter.GetTokenCount() < 5) {
        OSPMessageBoxWarning(kServerCaption,
                             "The DICOM Server definition for '%s' does not appear to be valid.  Please check the "
                             "definition for that server definition.",
                             key);
        return FALSE;
    }
    const CString name = splitter.GetToken(0), host = splitter.GetToken(1), port = splitter.GetToken(2);
    const CString aeTitle = splitter.GetToken(3), clientAeTitle = splitter.GetToken(4);
    // Only the first gap is reported, in the order of the pieces. A port that is not a number
    // reads as 0 and counts as missing too.
    const char* missing = name.IsEmpty()                        ? "server name"
                          : host.IsEmpty()                      ? "IP address"
                          : port.IsEmpty() || std::atol(port) == 0 ? "port"
                          : aeTitle.IsEmpty()                   ? "AE title"
                          : clientAeTitle.IsEmpty()             ? "client AE title"
                                                                : nullptr;
    if (missing) {
        OSPMessageBoxWarning(kServerCaption, "The DICOM Server definition for '%s' is missing its %s.", key, missing);
        return FALSE;
    }
    // Reset only after all checks have passed, so a refused text leaves the caller's definition
    // untouched and an accepted one keeps nothing from earlier use.
    definition = CDicomServerDefinition();
    definition.typeFlags = CDicomServerDefinition::DataStorage | CDicomServerDefinition::DataRetrieval;
    definition.optionFlags = 0;
    // Enabled is the normal state; just the word DISABLED in the ninth piece turns the server off.
    definition.enabled = splitter.GetToken(8).CompareNoCase("DISABLED") != 0;
    definition.name = name;
    definition.aeTitle = aeTitle;
    definition.host = host;
    definition.port = static_cast<uint32_t>(std::atol(port));
    definition.clientAeTitle = clientAeTitle;
    definition.clientPort = static_cast<uint32_t>(std::atol(splitter.GetToken(5)));
    const CString encryption = splitter.GetToken(6);
    // An empty piece, or any word other than SSL and TLS, means a connection without encryption.
    definition.encryption = encryption.CompareNoCase("SSL") == 0   ? CDicomServerDefinition::Ssl
                            : encryption.CompareNoCase("TLS") == 0 ? CDicomServerDefinition::Tls
                                                                   : CDicomServerDefinition::NoEncryption;
    definition.certificateFile = splitter.GetToken(7);
    return TRUE;
}

BOOL ApplySiteDefaults(CProgramConfiguration& store)
{
    const CString path = GetSiteDefaultsFilePath();
    if (!OSPFileExists(path))
        return FALSE;
    const SiteFile ini(path);
    // The work is done on a copy because ApplyFields may wait on message boxes; the store then
    // gets all new values in one step. Anything another part of the program changes in the store
    // meanwhile is overwritten.
    CProgramConfigurationFields fields = store;
    ApplyFields(ini, fields);
    store.Change([&](CProgramConfigurationFields& members) { members = fields; });
    ApplyForwardingServers(ini);
    ApplyCaptureSwitches(ini);
    ApplyServerDefinitions(ini);
    return TRUE;
}

BOOL UseDefaultsWithoutPrompt()
{
    const CString path = GetSiteDefaultsFilePath();
    if (!OSPFileExists(path))
        return FALSE;
    CString value;
    // Both the key and a word for on are needed; without the file or the key the answer is FALSE.
    return SiteFile(path).Text("CONFIGURATION", "USEDEFAULTSNOPROMPT", value) && ParseIniBoolean(value);
}
