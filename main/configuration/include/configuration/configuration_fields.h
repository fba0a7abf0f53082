// Every setting of the two configuration files as one copyable record: the
// per-computer file ("<NAME>_Configuration.CFG") and the shared file
// ("Configuration.PUBCFG"). Each member is one field of its file, numbered
// as it lies there, with the field's type and default. Fields the files keep
// only as reserved space have no member.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/afx.h"
#include "platform/ui/gdi_types.h"
#include "utility/mru_list.h"
#include "utility/string_requirements.h"
#include "utility/teeth_selection.h"

// The lists travel with the record (a reload reads into a copy and assigns
// it), so unlike their base they copy.
class CConfigurationMRUList : public COSPMRUTracker {
public:
    CConfigurationMRUList() = default;
    CConfigurationMRUList(const CConfigurationMRUList& other) : COSPMRUTracker() { *this = other; }
    CConfigurationMRUList& operator=(const CConfigurationMRUList& other)
    {
        m_entries.Copy(other.m_entries);
        m_firstCommandId = other.m_firstCommandId;
        m_lastCommandId = other.m_lastCommandId;
        m_maximumEntries = other.m_maximumEntries;
        return *this;
    }
};

// The print header and footer font when none is stored: the dialog font.
LOGFONT DefaultPrintFont();
static_assert(sizeof(LOGFONT) == 60, "the font record is stored byte for byte");

struct CProgramConfigurationFields {
    // ---- per-computer file, fields 1 to 254 ----
    int32_t m_loadCounter = 0;  // 1: load counter, kept and written back: the read's own fix-up adds one, so
    // the first load of a missing file gives 1; nothing else acts on it
    CString m_imageDatabaseFolder;  // 2: image database folder (may hold path variables); empty becomes
    int32_t m_allowToolTips = 1;  // 4: allow tooltip display
    std::array<BYTE, 16> m_reservedRectangle = {};  // 5: reserved rectangle, kept and written back
    int32_t m_displayDicomCommunicationsWindow = 1;  // 8: display the DICOM communications window
    int32_t m_worklistPageSwitch = 0;  // 9: worklist page: keyboard area open, toggled by its "KEYBOARD" tab 1087
    int32_t m_onScreenKeyboardLayout = 0;  // 10: on-screen keyboard layout (index into the layout list of the
    // interface page); handed to the keyboards' look (interface_look.h)
    int32_t m_onScreenKeyboardKind = 0;  // 11: on-screen keyboard kind: 0 block keyboard, 1 standard keyboard
    // (handed to the keyboards' look)
    int32_t m_allowKeyboardStateUpdates = 1;  // 12: allow keyboard state updates (on-screen keyboard; handed to
    // the keyboards' look)
    int32_t m_listFontSize = 0;  // 13: list control font size (index: Windows' default, 8, 10, 12, 14, 18, 20);
    // the result lists of the query and worklist pages take it
    int32_t m_useAppropriateImagingExtensions = 1;  // 14: automatically use appropriate imaging extensions when
    // possible: the capture device choice takes the one extension able to capture without asking
    int32_t m_logDicomCommunications = 0;  // 15: log DICOM communications (the program log named by
    CString m_fallBinFolder = "%ProgramData%\\KRM\\Fallbin";  // 17: fall bin folder (may hold path variables)
    CString m_dicomBaseUid;  // 18: DICOM base UID used as the root of generated UIDs (empty: the built-in
    CString m_exportFileNameBase;  // 20: export: file name base
    int32_t m_stationType = 0;  // 24: station type: 0 image capture and viewing, 1 image viewing only, 2 image
    int32_t m_queryPageSwitch = 0;  // 25: query page option toggled by its command 1087 (the page's own switch)
    int32_t m_thumbnailGridColumns = 2;  // 30: retrieved images page: first thumbnail grid dimension (also used
    int32_t m_thumbnailGridRows = 4;  // 31: retrieved images page: second thumbnail grid dimension
    int64_t m_printInformationMask = 1039;  // 32: print: bit mask of the image information included on
    int32_t m_printMaskPatientIds = 0;  // 33: print: mask patient ID numbers
    int32_t m_printInformationOnSeparatePage = 0;  // 34: print: print image information on a separate page
    int32_t m_printAdjustFontToFit = 1;  // 35: print: adjust text font size to fit on page
    CString m_legacySignatureText;  // 36: legacy text moved into the shared list of field 136 at load and then
    double m_printIndent1 = 0.0;  // 37: print indent 1 (shown with two decimals)
    double m_printIndent2 = 0.0;  // 38: print indent 2 (shown with two decimals)
    double m_printIndent3 = 0.0;  // 39: print indent 3 (shown with two decimals)
    int32_t m_printExtendedValue = 83;  // 40: print: value shown as an integer on the extended print page
    int32_t m_printExtendedOption = 0;  // 41: print: option of the extended print page
    int32_t m_imageInformationPrintOption = 0;  // 42: option kept and written back (neither the image information
    // editor nor the print dialogs give it a meaning)
    CString m_singleImagePrinter;  // 43: printer last chosen in the single image print dialog
    CString m_multipleImagePrinter;  // 44: printer last chosen in the multiple image print dialog
    int32_t m_enableBarcodeScanning = 1;  // 46: enable bar code scanned data processing
    int32_t m_proceedImmediatelyWithScan = 0;  // 47: immediately proceed with scanned data
    int32_t m_initialSetupDone = 0;  // 48: initial set-up done: while 0, start-up applies the site defaults and
    int32_t m_doNotPromptForShortcuts = 0;  // 49: do not prompt for shortcuts (first run)
    int32_t m_enableProxyRetrieval = 0;  // 50: enable proxy image retrieval
    int32_t m_useFastDatabaseSearching = 0;  // 53: use fast database searching
    CString m_keptText58;  // 58: text kept and written back
    int32_t m_printBarcodes = 0;  // 60: print barcodes
    int32_t m_printFirstRadioChoice = 1;  // 61: print option (selects the first of two radio choices when 1)
    int32_t m_printPageOption = 1;  // 62: print option of the print page
    int32_t m_keptValue64 = 0;  // 64: value kept and written back
    int32_t m_keptValue65 = 0;  // 65: value kept and written back
    int32_t m_multipleImagePrintFormat = 2;  // 70: multiple image print format: 0 separate pages, 1 several
    int32_t m_imagesPerPage = 3;  // 71: images per page for format 1 (2, 3 or 4)
    std::array<int32_t, 2> m_autoMatchPopupSize = {600, 400};  // 76: auto-match pop-up size: two int32, width
    int32_t m_allowServerAndDatabaseSelectionChanges = 1;  // 77: allow user to change query/worklist server and
    CString m_lastDicomPrinter;  // 78: DICOM printer last chosen in the DICOM print dialog
    int32_t m_allowQueryWarnings = 0;  // 79: allow query warning messages
    CString m_retrievedImagesPageChoice;  // 80: text kept and written back: the last DICOMDIR folder of the
    // retrieved images page's command 32817 lasts for the running program only
    RECT m_retrievedImagesPageRect = {};  // 81: window rectangle saved by the retrieved images page
    CString m_tagValueViewChoice;  // 82: tag value dialog text, kept and written back (the view choice is field 87)
    CStringArray m_computerAdditionalDatabaseFolders;  // 83: kept and written back: additional image database
    // folders, which the layouts give to the shared list of field 50 when that cannot be read
    int32_t m_enableMultipleDatabaseSearch = 0;  // 84: enable searching of multiple databases
    int32_t m_queryAllDatabases = 0;  // 85: allow query of all databases (otherwise databases are searched in
    int32_t m_proxyLogFilesKept = 10;  // 86: number of proxy log files kept
    int32_t m_tagValueDialogOption = 1;  // 87: tag value dialog: opens viewing tags by name (1) or by value (0)
    int32_t m_forwardedImageListCount = 10;  // 88: count kept and written back (the forwarded image list dialog
    // lists every queued image)
    int32_t m_keptValue89 = 0;  // 89: value kept and written back
    int32_t m_keptValue90 = 0;  // 90: value kept and written back
    int32_t m_keptValue91 = 10;  // 91: value kept and written back
    CString m_primaryNetworkAddress;  // 92: primary IP address or network device for multi-homed computers
    int32_t m_primaryNetworkNumber = 0;  // 93: number that goes with the primary address choice (shown as an
    int32_t m_enableImageForwarding = 0;  // 94: enable image forwarding on this computer
    int32_t m_performStorageCommitment = 0;  // 95: perform storage commitment when possible
    int32_t m_showOnScreenKeyboards = 0;  // 96: show on-screen keyboards; followed directly by the tooth
    int32_t m_queryDemographicFields = 11;  // 97: bit set kept and written back (the query page's data entry
    // fields are the shared field 91)
    int32_t m_continuouslyForwardImages = 0;  // 98: continuously forward images as soon as possible
    int32_t m_databaseAccessScheme = 1;  // 99: database access scheme ("How should the database be accessed?")
    int32_t m_displayDataCorrection = 1;  // 100: display the Data Correction option
    int32_t m_worklistDefaultFocus = 0;  // 101: default worklist focus: 0 patient ID, 1 last name, 2 first
    int32_t m_queryDefaultFocus = 0;  // 102: default query focus: 0 patient ID, 1 last name, 2 first name, 3
    RECT m_demographicsQueryPageRect = {};  // 103: window rectangle saved by the patient demographics query
    int32_t m_enableImagePurging = 0;  // 106: enable image purging option
    int32_t m_purgeToRecycleBin = 0;  // 107: move purged images to the recycle bin
    int32_t m_autoClearQueryResults = 0;  // 108: automatically clear last query results
    int32_t m_compareImageBarOption = 0;  // 109: option read by the compare dialogs, the image bar and the
    int32_t m_worklistModalityChoice = -1;  // 110: worklist modality choice: -1 not chosen yet (copied from the
    int32_t m_worklistModalityOption = 0;  // 111: worklist option, kept and written back: the first load copies
    // shared field 17 into it, and nothing behaves by it
    int32_t m_queryModalityChoice = -1;  // 112: query modality choice: -1 not chosen yet (copied from the
    CStringArray m_worklistModalities;  // 113: worklist modality list
    CStringArray m_queryModalities;  // 114: query modality list
    int32_t m_useToolbarStyleViewing = 1;  // 115: use toolbar style control when viewing images
    int32_t m_commandLineOption = 2;  // 116: command-line option (chosen on the command line data entry page)
    int32_t m_onlyScannedIdNumbers = 0;  // 117: only use ID numbers from scanned data
    int32_t m_autoMatchListValue = 2;  // 118: auto-match list management value
    int32_t m_autoMatchListCount = 1;  // 119: auto-match list management value (number entered in its dialog)
    int32_t m_displayWorklistCaptureMessages = 1;  // 120: display capture messages and warnings from worklist
    RECT m_captureMessagesRect = {};  // 121: window rectangle saved by the capture messages dialog
    CString m_keptText122;  // 122: text kept and written back
    int32_t m_autoMatchArrowKeys = 1;  // 123: allow arrow keys to bring up auto-match pop-ups
    int32_t m_autoMatchCharacterCount = 3;  // 124: auto-match character count
    int32_t m_computerMultipleDatabases = 0;  // 125: kept and written back: older per-computer multiple database
    // switch, which the layouts give to shared field 51 as its default
    int32_t m_computerDatabasePrompt = 0;  // 126: older per-computer database prompt switch, kept and written back;
    // the layouts give it to shared field 52 as its default
    std::array<BYTE, 16> m_databaseSelectionRect = {};  // 127: window rectangle saved by the database selection
    std::array<BYTE, 16> m_multipleDatabasesOptionsRect = {};  // 128: window rectangle of the multiple
    int32_t m_displayReportGeneratorLink = 1;  // 129: display the Report Generator link (start page)
    int64_t m_keptMask130 = -1;  // 130: 64-bit mask kept and written back
    int64_t m_queryColumnMask1 = -1;  // 131: 64-bit column mask of the query page (one of six)
    int64_t m_queryColumnMask2 = -1;  // 132: 64-bit column mask of the query page
    int64_t m_queryColumnMask3 = -1;  // 133: 64-bit column mask of the query page
    int64_t m_queryColumnMask4 = -1;  // 134: 64-bit column mask of the query page
    int64_t m_worklistColumnMask = -1;  // 135: 64-bit column mask of the worklist page
    int32_t m_compareShowText = 1;  // 136: compare dialogs and image desktop: show text (image information);
    // followed directly by the print layout most-recently-used list
    int32_t m_printAutoPopulateLayout = 0;  // 137: print dialogs: auto populate layout
    // 138, 139: the image viewer's magnifier spot size and factor are the
    // viewer's own shared state: the file's values go to it when read and are
    // written from it, so the record holds no copy of them.
    CString m_exportTargetFolder;  // 140: export: target directory
    int32_t m_exportFileFormat = 0;  // 141: export: image file format
    CString m_exportText;  // 142: export related text, kept and written back
    int32_t m_exportOverwriteAction = 1;  // 143: export: overwrite or append action
    int32_t m_exportFileNameSpecification = 2;  // 144: export: file name base specification
    int64_t m_defaultRealTimeFilterId = 0;  // 145: 64-bit identifier of the default real-time filter (INI
    int64_t m_keptValue146 = 0;  // 146: 64-bit value kept and written back
    int64_t m_queryColumnOrder1 = 0;  // 147: 64-bit column order value of the query page
    int64_t m_queryColumnOrder2 = 0;  // 148: 64-bit column order value of the query page
    int64_t m_queryColumnOrder3 = 0;  // 149: 64-bit column order value of the query page
    int64_t m_queryColumnOrder4 = 0;  // 150: 64-bit column order value of the query page
    int64_t m_worklistColumnOrder = 0;  // 151: 64-bit column order value of the worklist page
    int32_t m_displayAutoMatchList = 1;  // 152: display the Auto-Match List option
    int32_t m_autoEnhancementValue1 = 2;  // 153: auto enhancement dialog value
    int32_t m_autoEnhancementValue2 = 4;  // 154: auto enhancement dialog value
    int32_t m_autoEnhanceThumbnails = 1;  // 155: apply auto-enhancements on thumbnail images to speed up
    CString m_implantMagnificationFactor;  // 156: implant dialog: magnification factor, kept and written back
    CString m_exportXmlOptionText;  // 157: export: XML information file option text, kept and written back
    int32_t m_exportOption158 = 0;  // 158: export option, kept and written back
    CString m_lastImportFolder;  // 159: start page text: the folder Import Images last imported from
    int32_t m_importRecurseSubfolders = 0;  // 160: start page value: Import Images includes the sub-folders
    int32_t m_ctImageOption = 0;  // 161: CT image option of the images CT page
    CString m_ctExternalApplication;  // 162: external application for CT images
    int32_t m_preventCtProcessing = 1;  // 163: prevent CT image extraction and processing in this program
    int32_t m_verticalImageToolbars = 0;  // 164: display image toolbars vertically
    int32_t m_bridgedDataEntryOnly = 0;  // 165: older bridged data entry only switch, kept and written back; the
    // layouts give it to fields 222 and 223 as their default, and the site
    // defaults' BRIDGEDDATA BRIDGEDDATAENTRYONLY sets all three: the program
    // behaves by 222 and 223
    std::array<BYTE, 44> m_comparePlacement = {};  // 166: window placement of the compare dialog
    int32_t m_confirmLeavingCapture = 0;  // 167: confirm when leaving the capture images screen
    int32_t m_confirmLeavingView = 0;  // 168: confirm when leaving the view images screen
    int32_t m_saveAsOneAutoPopulate = 1;  // 169: save multiple images as one: auto populate layout
    CString m_saveAsOneLayoutFormat;  // 170: save multiple images as one: layout format
    CString m_auditTrailStationId;  // 171: audit trail ID of this station
    RECT m_auditTrailWindowRect = {};  // 172: window rectangle of the audit trail communication window
    int32_t m_compareDialogOption = 0;  // 173: compare dialog option, kept and written back
    int32_t m_exportCompression = 0;  // 174: export: compression
    int32_t m_retrievedImagesPageValue = 2;  // 175: retrieved images page value
    tagOSPTeethSelection m_defaultTeethSelection;  // 176: default teeth selection (a tagOSPTeethSelection
    int32_t m_toothChartOption = 1;  // 177: tooth chart option; default of the selected teeth settings file
    RECT m_teethSelectionRect = {};  // 178: window rectangle of the teeth selection dialog
    int32_t m_autoPurgeAfterForward = 0;  // 179: automatically purge images after they have been forwarded
    int32_t m_hideForwardingButton = 0;  // 180: do not display the Image Forwarding button on the main screen
    CString m_supplementalDatabaseFolder;  // 181: supplemental database folder (may hold path variables); empty
    int32_t m_exportSelectedSection = 0;  // 182: export the selected section of the image
    int32_t m_exportResize = 0;  // 183: resize exported images to fit the dimensions of fields 185 and 186
    int32_t m_exportResizeWidth = 800;  // 185: export resize width
    int32_t m_exportResizeHeight = 600;  // 186: export resize height
    int32_t m_autoWorklistQueryOnBridge = 0;  // 187: automatically perform a worklist query when information is
    CString m_languageFile;  // 188: language file name (pre-loaded at start-up when not empty)
    int32_t m_startPageSinglePageValue = 2;  // 189: value kept and written back
    // (the files name the start page and the single image page as its readers; neither gives it a meaning)
    int32_t m_floatingViews = 0;  // 190: floating views
    int32_t m_autoImageQueryOnBridge = 0;  // 191: automatically perform an image query when information is
    std::array<BYTE, 44> m_imageDesktopPlacement = {};  // 192: window placement of the image desktop
    int32_t m_imageDesktopOption = 0;  // 193: image desktop option
    RECT m_queryPageRect = {};  // 194: window rectangle saved by the query page
    CString m_ctCapturePlugin;  // 195: capture plug-in used for CT images
    int32_t m_captureIntegrityChecks = 0;  // 196: perform captured image data integrity checks
    int32_t m_queryGroupImages = 1;  // 197: query page: group images
    int32_t m_multiThreadedDicomProcessing = 1;  // 198: use multi-threading to process DICOM images
    int32_t m_commandLineSinglePageOption = 0;  // 199: option kept and written back
    // (named for the command line and the single image page, which give it no meaning)
    int32_t m_warnWhenManyImagesLoad = 0;  // 200: warn when numerous images need to be loaded
    std::array<BYTE, 44> m_mainWindowPlacement = {};  // 201: window placement of the main window
    CString m_printSignature;  // 202: print signature text (the value of the <SIGNATURE> token)
    int32_t m_autoProceedWithImageDisplay = 0;  // 205: automatically proceed with image display when a single
    int32_t m_autoDisplayStudyCutoff = 10;  // 206: study count cut-off for the automatic image display
    int32_t m_warnMultipleMatches = 1;  // 207: display a warning when multiple patient matches prevent the
    int32_t m_useImageStamps = 0;  // 208: use image stamps to speed up image display
    int32_t m_recentPatientScope = 2;  // 209: scope of the recently-used patient list : 0 this computer only, 1
    CStringArray m_queryFieldList;  // 210: list kept and written back
    // (named for the query field pages and the modality page, whose lists are fields 113, 114 and 264)
    std::array<BYTE, 44> m_layoutTileSelectionPlacement = {};  // 211: window placement of the layout tile
    int32_t m_singleImagePageOption = 0;  // 212: single image page option
    int32_t m_retrievedImagesPageOption = 0;  // 213: retrieved images page option
    CString m_documentTemplateFolder;  // 214: document templates: folder
    int32_t m_documentTemplateTemporaryFile = 1;  // 215: document templates: generate a temporary file name and
    CString m_documentTemplateFileName;  // 216: document templates: file name text
    int32_t m_documentTemplateFileNameFormat = 0;  // 217: document templates: file name format (date forms or
    int32_t m_documentTemplateLargeImages = 1;  // 218: document templates: handle images too big for the word
    int32_t m_requireOverrideCode = 1;  // 219: require an override code for manual entry by users without
    int32_t m_allowSubImageSelection = 1;  // 220: allow direct selection of sub-images
    int32_t m_versionCheckerValue = 0;  // 221: value read by the version checker
    int32_t m_preventManualEntryCapture = 0;  // 222: prevent manual query data entry when capturing (bridged
    int32_t m_preventManualEntryView = 0;  // 223: prevent manual query data entry when viewing (bridged data
    int32_t m_exportChoice = -1;  // 224: export choice (-1 none), kept and written back
    int32_t m_realTimeFiltersOnColor = 0;  // 225: allow real-time filters on color images
    int32_t m_realTimeFiltersOnLarge = 0;  // 226: allow real-time filters on large images
    int32_t m_realTimeFilterSizeLimit = 2000;  // 227: real-time filter size limit (2000 by default)
    int32_t m_downloadFullImagesInBackground = 0;  // 228: download full images in the background when using stamps
    int32_t m_displayViewImageInformation = 1;  // 229: display patient/image information on the view image
    int32_t m_weeklyCleanUp = 1;  // 230: automatically clean up the program data folder once a week
    double m_lastCleanUpTime = 0.0;  // 231: time of the last weekly clean-up (OLE date)
    int32_t m_dicomPrintOption = 0;  // 232: DICOM print dialog option, kept and written back
    int32_t m_showGhostedAndRetakes = 0;  // 233: "Display ghosted and retakes" of the image pages
    int32_t m_imageBarHorizontal = 0;  // 234: display the image bar horizontally
    int32_t m_imageBarRememberLocation = 0;  // 235: image bar: remember location
    std::array<BYTE, 44> m_imageBarPlacement = {};  // 236: window placement of the image bar
    int32_t m_exportWithRealTimeFilters = 0;  // 238: export with the real-time filters applied
    int32_t m_saveAsOneOption = 0;  // 239: save multiple images as one option
    int32_t m_exportSplitMultiFrameCt = 0;  // 240: export: split multi-frame CT images into single-frame files
    CString m_imagePageOptionText;  // 241: text kept and written back (no image page's steps read it)
    int32_t m_autoEnhancementsInFilterMenu = 0;  // 242: add auto-enhancements to the real-time filter menu
    int32_t m_imageDesktopOption243 = 1;  // 243: image desktop option, kept and written back (the desktop's
    // show-text flag is field 136, shared with the compare views)
    std::array<BYTE, 44> m_reorganizeLayoutPlacement = {};  // 244: window placement of the reorganize layout
    CString m_reorganizeLayoutText;  // 245: text used by the reorganize layout images dialog
    int32_t m_exportOption246 = 0;  // 246: export option, kept and written back
    int32_t m_saveAsOnePrintLabels = 0;  // 247: save multiple images as one: print image labels
    int32_t m_allowDisplayChanges = 1;  // 248: allow users to change the way images are displayed
    int32_t m_hideEmptyDicomElements = 0;  // 249: DICOM information dialog: hide elements that do not contain
    int32_t m_listLowerTeethReversed = 0;  // 250: list bottom teeth in reverse order (also handed to the tooth
    int32_t m_markEndoImagesPrimary = 0;  // 251: mark all Endo images as Primary images, read by capture
    CStringArray m_downloadRestrictionModalities;  // 252: modalities of the download restriction field page
    int32_t m_drawTileBorders = 1;  // 253: draw layout tile borders
    int32_t m_autoDisableMissingExtensions = 0;  // 254: auto disable an extension whose hardware driver or
    CString m_lastImageSaveAsPath;  // 255: the file last chosen when no imaging path took a new image
    int32_t m_exportXmlImageInformation = 0;  // 256: export: write the XML image information file
    int32_t m_exportAllowedImageKinds = -1;  // 257: export: kinds that may be exported (1 standard, 2 ghosted,
                                             // 4 retaken, 8 derived sources; all bits by default)
    int32_t m_exportShowAdvancedOptions = 1;  // 258: export dialog: show the advanced options
    int32_t m_includeLabelsInDocumentTemplates = 0;  // 259: document templates: draw the image labels
    int32_t m_importPromptForOptions = 0;  // 262: import: ask for the update options first
    int32_t m_captureDropListContents = 11;  // 263: what the capture drop-down lists offer: 1 modalities, 2
                                             // progressions, 4 capture plug-ins, 8 capture scripts
    CStringArray m_captureExtensionLimit;  // 264: file titles of the capture plug-ins the capture lists offer;
                                           // empty offers every switched-on one

    // Stored right after field 96 and field 136.
    CConfigurationMRUList m_toothProgressions;
    CConfigurationMRUList m_printLayouts;

    // ---- shared file, fields 1 to 204 ----
    int32_t m_keptSharedValue1 = 2;  // 1: value kept and written back
    int32_t m_maskIds = 0;  // 2: identifier masking: on when 1 (given to COSPIDMasker by ApplyChanges)
    int32_t m_maskCharacter = 42;  // 3: identifier masking: mask character code (42, the asterisk; a character
    int32_t m_maskVisibleDigits = 4;  // 4: identifier masking: digits left visible (0 becomes 1, above 9
    int32_t m_queryAutoMatchIds = 1;  // 5: query: allow auto-match pop-ups on IDs
    int32_t m_queryAutoMatchLastNames = 1;  // 6: query: allow auto-match pop-ups on last names
    int32_t m_queryAutoProgress = 1;  // 7: query: automatically query after selection
    int32_t m_autoWildcards = 136;  // 8: automatic wildcards, a bit set: 1 query name front, 2 query name end
    int32_t m_wildcardSupport = 0;  // 9: wildcard support of local database searches ("Wildcard Support:"): 0
    int32_t m_autoSaveToFallBin = 1;  // 10: automatically save images to the fall bin after each capture
    int32_t m_databasePageOption = 0;  // 11: database page option read by the query page
    int32_t m_upperCasePatientNames = 1;  // 12: make all patient names upper case
    int32_t m_stripIdPunctuation = 1;  // 13: strip ID numbers of all punctuation
    int32_t m_restrictWorklistIds = 0;  // 14: restrict the content of worklist ID numbers (to the requirement
    tagOSPStringRequirements m_worklistIdRequirements;  // 15: string requirement for worklist ID numbers
    int32_t m_defaultWorklistModalityChoice = 3;  // 16: shared default of the per-computer worklist modality
    int32_t m_defaultWorklistModalityOption = 1;  // 17: shared default of field 111, kept and written back
    // (copied into field 111 at the first load, which nothing behaves by)
    int32_t m_autoClearImageQuery = 0;  // 18: automatically clear image query search criteria
    int32_t m_autoClearWorklistQuery = 1;  // 19: automatically clear worklist search criteria
    int32_t m_defaultQueryModalityChoice = 1;  // 20: shared default of the per-computer query modality choice
    CString m_proxyAddress;  // 21: proxy IP address
    int32_t m_proxyPort = 650;  // 22: proxy port
    int64_t m_worklistOptionMask = 0;  // 23: worklist page 64-bit option mask
    int64_t m_worklistManualEntryFields = 1031;  // 24: worklist manual data entry fields (64-bit mask)
    int32_t m_sharedDataSourceList = 1;  // 25: one data source list for all workstations: when on, the data
    int32_t m_sharedWorklistServerList = 1;  // 26: one worklist server list for all workstations (its file
    int32_t m_supportedPrinterTypes = 1;  // 27: printer kinds offered: 1 Windows printers, 2 DICOM printers
    CStringArray m_defaultWorklistModalities;  // 28: shared default of the per-computer worklist modality list
    CStringArray m_defaultQueryModalities;  // 29: shared default of the per-computer query modality list
    int32_t m_rightJustifyCephalometric = 0;  // 30: right justify cephalometric printouts
    int32_t m_keptSharedValue31 = 2;  // 31: value kept and written back
    int32_t m_keptSharedValue32 = 0;  // 32: value kept and written back
    std::array<int32_t, 2> m_dicomPrintRenderSize = {2500, 2500};  // 33: two int32 sizes used by the DICOM
    int32_t m_sharedStorageServerList = 1;  // 35: one storage server list for all workstations (its file
    int32_t m_keepRetrievedImages = 0;  // 36: save and keep retrieved images in the local database
    int32_t m_displayQueryForOrders = 0;  // 37: display the Query For Orders button on the worklist dialog
    int32_t m_descriptiveModalityNames = 1;  // 38: use descriptive modality names
    int32_t m_queryAutoMatchFirstNames = 1;  // 39: query: allow auto-match pop-ups on first names
    int32_t m_printCentreMarks = 0;  // 40: print page centre marks
    int32_t m_dataCorrectionNeedsPermission = 0;  // 41: data correction requires permission
    int32_t m_worklistAutoMatchIds = 1;  // 42: worklist: allow auto-match pop-ups on IDs
    int32_t m_worklistAutoMatchLastNames = 1;  // 43: worklist: allow auto-match pop-ups on last names
    int32_t m_worklistAutoProgress = 1;  // 44: worklist: automatically query after selection
    int32_t m_worklistAutoMatchFirstNames = 1;  // 45: worklist: allow auto-match pop-ups on first names
    int32_t m_compressExportedDicom = 1;  // 46: compress exported DICOM images
    int32_t m_restrictQueryIds = 0;  // 47: restrict the content of query ID numbers (to the requirement of
    tagOSPStringRequirements m_queryIdRequirements;  // 48: string requirement for query ID numbers
    int32_t m_databaseEngines = 1;  // 49: database engines in use, a bit set: 1 local databases, 2 the SQL
    CStringArray m_additionalDatabaseFolders;  // 50: additional image database folders; when it cannot be read
    int32_t m_enableMultipleDatabases = 0;  // 51: enable multiple database support
    int32_t m_promptForDatabase = 0;  // 52: prompt the user to select which database to use at start-up
    int32_t m_thumbnailInfoPopups = 1;  // 53: allow info pop-ups on image thumbnails
    int32_t m_easyDatabaseNaming = 0;  // 54: enable easy database naming and creation
    CString m_multipleDatabasesText;  // 55: text used by the multiple databases options dialog
    int32_t m_openNewDatabases = 0;  // 56: automatically select and open newly created databases
    int32_t m_preventForwardingGhosted = 0;  // 57: prevent ghosted images from being forwarded
    int32_t m_referringDoctorOption = 1;  // 58: referring doctor field page option
    int32_t m_autoQueryOnAccession = 0;  // 59: automatically query when an accession number is scanned
    int32_t m_minimumAccessionLength = 5;  // 60: minimum accession number length for that automatic query (5)
    int32_t m_newStudiesForExisting = 1;  // 61: create new studies when capturing new images into an existing
    int32_t m_reportGeneratorNeedsPermission = 0;  // 62: report generator requires permission
    int32_t m_keptSharedValue63 = 0;  // 63: value kept and written back
    int32_t m_enableDatabaseClearing = 0;  // 64: enable database clearing
    CString m_databaseClearingText;  // 65: database clearing text (used by the database cleaning)
    int32_t m_databaseClearingOption1 = 1;  // 66: database clearing option
    int32_t m_databaseClearingOption2 = 0;  // 67: database clearing option
    int32_t m_imageSelectionOption = 0;  // 68: image selection option, kept and written back
    int32_t m_imageDeletionPolicy = 0;  // 69: image deletion: 0 never, 1 only right after acquisition, 2 always
    int32_t m_imageDeletionConfirmation = 1;  // 70: image deletion confirmation: 0 a warning message, 1 a validation code
    int32_t m_imageDeletionNeedsPermission = 0;  // 71: image deletion requires permission
    int32_t m_displayMonitorTestPattern = 1;  // 72: display the Monitor Test Pattern option
    int32_t m_calibrationNeedsPermission = 0;  // 73: calibration requires permission
    int32_t m_modifiedImageSaving = 4;  // 74: modified image saving: 1 overwrite, 2 derivative, 3 derivative
    int32_t m_modifiedSavingNeedsPermission = 0;  // 75: modified image saving requires permission
    int32_t m_imageLabelSaving = 2;  // 76: image label saving: 0 never, 1 ask, 2 always
    int32_t m_doctorListNeedsPermission = 0;  // 77: modifying the doctor list requires permission
    int32_t m_displayImageImport = 1;  // 78: display the Image Import option
    int32_t m_imageImportNeedsPermission = 0;  // 79: image import requires permission
    int32_t m_displayStorageAndTransfer = 0;  // 80: display the Image Storage And Transfer option when querying
    int32_t m_showHtmlStartScreen = 0;  // 81: HTML start screen: show it
    CString m_htmlStartScreenFile;  // 82: HTML start screen file; when empty after the read, "%s\Startup.HTM"
    int32_t m_displayLinks = 0;  // 83: display the Links option
    CStringArray m_links;  // 84: link list of the links menu
    int32_t m_manualEntryNeedsPermission = 0;  // 85: manual data entry requires permission
    int32_t m_discoveryPort = 34567;  // 86: DICOM server auto-discovery port (34567)
    int32_t m_discoveryOption = 0;  // 87: DICOM server auto-discovery option
    int32_t m_discipline = 1;  // 88: discipline
    int64_t m_fieldPageMask = 256;  // 90: field page 64-bit mask
    int64_t m_queryEntryFields = 770;  // 91: query data entry fields (64-bit mask)
    int32_t m_userIdsFromLogon = 0;  // 92: base user IDs on the Windows logon user name
    int32_t m_requireLogin = 0;  // 93: require a user to log in at application start-up
    int32_t m_associateUserWithImages = 1;  // 94: associate the user login with acquired images
    int32_t m_maskEnteredUserIds = 0;  // 95: display asterisks for entered user IDs
    int32_t m_requireSpecies = 0;  // 96: user has to select a species when acquiring images
    CString m_auditTrailAddress;  // 97: audit trail server IP address
    int32_t m_auditTrailPort = 7663;  // 98: audit trail server port (7663)
    int32_t m_enableAuditTrails = 0;  // 99: enable audit trails
    int32_t m_requireAuditTrailConnection = 1;  // 100: must be connected to the audit trail server to use the
    int32_t m_showAuditTrailWindow = 0;  // 101: show the audit trail communication window
    int32_t m_forwardingInImageMenu = 0;  // 102: add image forwarding options to the image operations menu
    int32_t m_autoAddToStore = 1;  // 103: automatically add acquired images to the to-store database
    int32_t m_warnNotAddedToStore = 1;  // 104: display warnings when acquired images were not added to the
    int32_t m_externalUidGeneration = 0;  // 105: enable external UID generation
    CString m_externalUidSetting;  // 106: external UID generation setting (used at start-up and by the start
    int32_t m_fallBinRedundancyChecks = 0;  // 107: perform extra redundancy checks before removing files from
    int32_t m_fallBinOption = 0;  // 108: fall bin option, kept and written back
    int32_t m_activeDirectory = 0;  // 109: integrate with Active Directory
    int32_t m_authenticatePermissions = 0;  // 110: authentication is required for options that require
    int32_t m_permissionsOption111 = 0;  // 111: permissions option
    int32_t m_imageExportNeedsPermission = 0;  // 112: image export requires permission
    int32_t m_imagePrintNeedsPermission = 0;  // 113: image print requires permission
    int32_t m_restrictStartupToGroups = 0;  // 114: restrict application start-up to specified groups
    int32_t m_imageTypeNeedsPermission = 0;  // 115: image type changes require permission; default: field 41
    int32_t m_viewingNeedsPermission = 0;  // 116: viewing images requires permission
    int32_t m_capturingNeedsPermission = 0;  // 117: capturing images requires permission
    int32_t m_enableBranchOfService = 0;  // 118: enable Branch Of Service entry
    CString m_branchOfService;  // 119: branch of service setting
    int32_t m_internationalMilitaries = 0;  // 120: include international militaries
    int32_t m_detailedMilitaryBranches = 1;  // 121: include detailed military branches
    int32_t m_requireBranchOfService = 0;  // 122: branch of service is required before capturing images
    int32_t m_authenticateAtStartup = 0;  // 123: require authentication to start the program
    int32_t m_useOtherIdFromScan = 0;  // 124: use the Other ID number instead of the Primary ID number in
    int32_t m_keepSupplementalFolder = 1;  // 125: do not change the supplemental database folder when changing
    int32_t m_displayImageDesktop = 1;  // 126: display the Image Desktop option
    CString m_species;  // 127: species
    int32_t m_displayOptionalServerList = 0;  // 128: display the optional storage server list when acquiring
    CStringArray m_imageMenuServers;  // 129: storage servers offered in the images menu (INI IMAGEFORWARDING
    int32_t m_primaryIdTakesPrecedence = 1;  // 130: when bridging two ID numbers, the Primary ID takes
    int32_t m_authenticateBeforeEachCapture = 0;  // 131: the user must authenticate before each image capture
    int32_t m_recompressImages = 1;  // 132: recompress already compressed images with the current settings
    int32_t m_ctCompression = 6;  // 133: CT image compression kind
    int32_t m_grayscaleCompression = 6;  // 134: grayscale image compression kind
    int32_t m_colorCompression = 3;  // 135: colour image compression kind
    CStringArray m_printSignatures;  // 136: print signature list (receives the legacy per-computer text of
    CString m_headerLeft = "<PRINTEDDATE>";  // 138: common header, left
    CString m_headerRight = "Printed from '<COMPUTERNAME>' by '<USER>'";  // 139: common header, right
    CString m_singleFooterLeft = "<IMAGEMAG>";  // 140: single image footer, left
    CString m_singleFooterMiddle = "<PAGEOFPAGE>";  // 141: single image footer, middle
    CString m_singleFooterRight = "<SIGNATURE>";  // 142: single image footer, right
    CString m_multipleFooterLeft = "<IMAGECOUNT>";  // 143: multiple image footer, left
    CString m_multipleFooterMiddle = "<PAGEOFPAGE>";  // 144: multiple image footer, middle
    CString m_multipleFooterRight = "<SIGNATURE>";  // 145: multiple image footer, right
    CString m_contactFooterLeft = "<IMAGECOUNT>";  // 146: contact sheet footer, left
    CString m_contactFooterMiddle;  // 147: contact sheet footer, middle
    CString m_contactFooterRight = "<SIGNATURE>";  // 148: contact sheet footer, right
    CString m_layoutFooterLeft = "<LAYOUTNAME>";  // 149: layout footer, left
    CString m_layoutFooterMiddle;  // 150: layout footer, middle
    CString m_layoutFooterRight = "<SIGNATURE>";  // 151: layout footer, right
    LOGFONT m_headerFont = DefaultPrintFont();  // 152: header font: a 60-byte Windows font description (height
    LOGFONT m_footerFont = DefaultPrintFont();  // 153: footer font, the same record
    int32_t m_resubmitFailedStores = 0;  // 154: automatically resubmit failed stores when sending images
    int32_t m_resubmitAttempts = 0;  // 155: resubmit attempts
    int32_t m_resubmitDelay = 0;  // 156: resubmit delay
    int32_t m_exclusiveTransferDatabases = 0;  // 157: exclusive database access ("Exclusive Database Access")
    int32_t m_exclusiveImagesDatabase = 0;  // 158: exclusive database access: the images database ("Images
    int32_t m_exclusiveWorklistDatabase = 0;  // 159: exclusive database access: the worklist database
    int32_t m_imagingExtensionOption = 1;  // 160: imaging extension option read by the retrieved images page
    int32_t m_preventForwardingRetaken = 0;  // 161: prevent retaken images from being forwarded
    int32_t m_advancedIdQuerying = 0;  // 162: enable advanced patient ID querying options on the image query
    int32_t m_requireRetakeReasons = 0;  // 163: require the user to enter reasons for retakes
    int32_t m_customRetakeReasons = 0;  // 164: allow the user to type in custom retake reasons
    int32_t m_bridgedQueryIdOnly = 0;  // 165: when querying for images with bridged data, only use the patient
    CStringArray m_anatomyList;  // 166: list used by the anatomy and discipline page, kept and written back
    int32_t m_toStoreScheme = 0;  // 167: to-store database scheme ("Should KRM use a different ToStore
    int32_t m_requireManualImageSave = 0;  // 168: the user must save images by hand (unsaved changes are discarded)
    int32_t m_keptSharedValue169 = 0;  // 169: value kept and written back
    int32_t m_differentAuthenticationUsers = 0;  // 170: allow entry of different user names when authenticating
    int32_t m_clipboardFootnote = 0;  // 171: add an informational footnote when copying images to the clipboard
    CString m_clipboardFootnoteText = "<TAKENDATE>\r\n<PATIENTNAME>\r\n<PATIENTDOB>";  // 172: clipboard
    CString m_patientIdPrefix;  // 173: patient ID prefix text
    int32_t m_prefixWhenCapturing = 0;  // 174: add the patient ID prefix when capturing images
    int32_t m_prefixWhenViewing = 0;  // 175: add the patient ID prefix when viewing images
    int32_t m_prefixBridged = 0;  // 176: add the patient ID prefix to bridged data
    int32_t m_prefixWorklist = 0;  // 177: add the patient ID prefix when querying the worklist
    CString m_patientIdPrefixFormat;  // 178: patient ID prefix format
    int32_t m_searchOtherPatientIds = 0;  // 179: when searching for images, also search Other Patient IDs
    int32_t m_authenticationPersistence = 0;  // 180: start-up user authentication persistence
    int32_t m_checkNewPatientConflicts = 0;  // 181: check new patient data for conflicts with existing patients
    int32_t m_queryModalityRestriction = 0;  // 182: query modality restriction option
    int32_t m_queryModalityRestrictionPage = 0;  // 183: query modality restriction option read by the query
    int32_t m_allowEditDatabases = 0;  // 184: allow the Edit Databases option on the selection dialog
    int32_t m_saveImagesImmediatelyAfterCapture = 0;  // 185: save images immediately after they are captured
    CString m_realTimeFilterText;  // 186: real-time filter text (also used by the main dialog)
    int32_t m_imageDeletionAction = 0;  // 187: image deletion action: 0 to the Recycle Bin, 1 the file destroyed
    int32_t m_dicomBreedCodes = 1;  // 188: include DICOM breed codes for veterinary disciplines
    int32_t m_extendedBreedCodes = 1;  // 189: include extended breed codes for veterinary disciplines
    int32_t m_auditTrailMode = 0;  // 190: audit trail mode: 0 audit trail server, 1 local text log
    int32_t m_forwardingDialogValue = 0;  // 191: value read by the forwarding dialog, kept and written back
    int32_t m_queryPageOption = 1;  // 192: query page option, kept and written back
    // (the query mode is the query page's own setting)
    int32_t m_scannedOtherId = 0;  // 193: use the scanned ID number that is not taken as the Primary ID as the
    CString m_institutionName;  // 194: institution name
    CString m_departmentName;  // 195: department name
    CString m_institutionAddress;  // 196: institution address
    int32_t m_imagesGeneralOption197 = 0;  // 197: images general page option, kept and written back
    int32_t m_restrictProxyServers = 0;  // 198: restrict proxy retrieval to the servers of field 199
    CStringArray m_proxyServers;  // 199: DICOM servers retrieved through the proxy
    int32_t m_queryAfterProxy = 0;  // 200: after proxy retrieval, query from the specified DICOM server
    CString m_proxyServerSetting;  // 201: proxy server setting text
    int32_t m_addRetrievedToStore = 0;  // 202: add retrieved images to the to-store database
    int32_t m_noUserNameAtLogin = 0;  // 203: do not fill in the user name in the start-up authentication dialog
    CStringArray m_limitedSpeciesCodes;  // 204: code values of the species offered in veterinary disciplines; empty
    // offers every species
    int32_t m_importValidateByDefault = 0;  // 205: import: validate by default (as-is import off)
    int32_t m_importUpdatePatientIdByDefault = 0;  // 206: import: update patient IDs by default
};

// The fields that keep a window's rectangle (RECT) or placement
// (WINDOWPLACEMENT) as the record's raw bytes, read and written whole.
template <class Record, std::size_t N>
Record WindowRecordFromBytes(const std::array<BYTE, N>& bytes)
{
    static_assert(sizeof(Record) == N);
    Record record;
    std::memcpy(&record, bytes.data(), N);
    return record;
}
template <class Record, std::size_t N>
void WindowRecordToBytes(std::array<BYTE, N>& bytes, const Record& record)
{
    static_assert(sizeof(Record) == N);
    std::memcpy(bytes.data(), &record, N);
}
