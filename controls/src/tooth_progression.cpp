/*
 * Loads, queries, edits and saves a tooth progression: a name, a description, an ordered list of
 * fixed-size step records and a set of text associations. Read empties the object and then fills
 * it in file order; WriteTo emits the same fields in the same order, so the two must change
 * together. Write runs WriteTo on a replacing file and commits at the end, while Save reuses the
 * path held in fileName. The yes-or-no queries share one search over the steps. Read, Write and
 * Save report failure by returning FALSE and leaving a formatted message as the last error.
 */
#include "controls/tooth_progression.h"

#include <utility>

#include "controls/teeth_selection_functions.h"
#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/replacing_file.h"
#include "utility/translator.h"

namespace {

constexpr int kBufferSize = 51200;
constexpr char kInvalidFile[] = "An invalid progression file was detected.  The file could not be read: '%s'";

}  // namespace

COSPToothProgression::~COSPToothProgression() { Reset(); }

// Goes through the assignment operator, so a new member has to be added to the copying code in one
// place only.
COSPToothProgression::COSPToothProgression(const COSPToothProgression& other) { *this = other; }

COSPToothProgression& COSPToothProgression::operator=(const COSPToothProgression& other)
{
    if (this == &other)
        return *this;
    fileName = other.fileName;
    entries = other.entries;
    name = other.name;
    description = other.description;
    workingValue1 = other.workingValue1;
    workingValue2 = other.workingValue2;
    textAssociations = other.textAssociations;
    return *this;
}

void COSPToothProgression::Reset()
{
    fileName.Empty();
    name.Empty();
    description.Empty();
    entries.clear();
    workingValue1 = workingValue2 = 0;
    textAssociations.RemoveAll();
}

BOOL COSPToothProgression::Read(const char* path)
{
    // Emptied before the open, so a path that cannot be opened leaves no steps from an earlier
    // file.
    Reset();
    COSPBufferedFile file(kBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open the tooth progression file: '%s'", path ? path : "");
        return FALSE;
    }
    fileName = path;
    // For failures once fields may be half loaded: it drops them again, so a file cut off in the
    // middle of its steps leaves no partial list.
    const auto invalid = [&] {
        Reset();
        OSPSetLastErrorFormatted(kInvalidFile, path);
        return FALSE;
    };
    unsigned int magic = 0, version = 0;
    if (!file.Read(magic) || !file.Read(version) || magic != kMagic) {
        OSPSetLastErrorFormatted(kInvalidFile, path);
        return FALSE;
    }
    // Older versions pass this test; the only part below that depends on the version is the text
    // associations.
    if (version > kLatestVersion) {
        OSPSetLastErrorFormatted("An unsupported version %lu was detected in the progression file: '%s'",
                                 static_cast<unsigned long>(version), path);
        return FALSE;
    }
    unsigned int count = 0;
    if (!file.ReadString(name) || !file.ReadString(description) || !file.Read(count))
        return invalid();
    // One step at a time: a count larger than the file fails at its end
    // without reserving room for steps that are not there.
    for (unsigned int i = 0; i < count; ++i) {
        _OSPToothProgressionEntry entry{};
        // Each step is read as the raw bytes of the struct, so its size, member order and padding
        // are the file format. Changing the struct makes existing files unreadable.
        if (file.ReadBytes(&entry, sizeof entry) != static_cast<int>(sizeof entry))
            return invalid();
        entries.push_back(entry);
    }
    // Before version 2 the file ends with the steps, and textAssociations stays as empty as Reset
    // left it.
    if (version >= 2 && !textAssociations.Load(&file))
        return invalid();
    file.Close();
    return TRUE;
}

// Stops at the first step that passes the test. With no steps it returns FALSE, so each query
// built on it is FALSE for an empty progression.
template <typename Test>
BOOL COSPToothProgression::AnyEntry(Test test) const
{
    for (const _OSPToothProgressionEntry& entry : entries)
        if (test(entry))
            return TRUE;
    return FALSE;
}

BOOL COSPToothProgression::HasAdultTeeth() const
{
    return AnyEntry([](const _OSPToothProgressionEntry& e) { return e.teethSelection.adultTeeth != 0; });
}

BOOL COSPToothProgression::HasDeciduousTeeth() const
{
    return AnyEntry([](const _OSPToothProgressionEntry& e) { return e.teethSelection.deciduousTeeth != 0; });
}

BOOL COSPToothProgression::HasPromptedShots() const
{
    // Actions 1 and 4 are those DescribeShot words as prompting the user, for teeth or for shots.
    return AnyEntry([](const _OSPToothProgressionEntry& e) { return e.action == 1 || e.action == 4; });
}

BOOL COSPToothProgression::HasContinuousShots() const
{
    // The three continuous captures of DescribeShot. Action 0, a capture for fixed teeth, counts
    // neither here nor as prompted.
    return AnyEntry(
        [](const _OSPToothProgressionEntry& e) { return e.action == 2 || e.action == 3 || e.action == 5; });
}

BOOL COSPToothProgression::HasMultipleShotStep() const
{
    return AnyEntry([](const _OSPToothProgressionEntry& e) { return e.action == 4; });
}

// Changes the species number alone; the tooth masks of each step keep their bits.
void COSPToothProgression::SetSpecies(UINT species)
{
    for (_OSPToothProgressionEntry& entry : entries)
        entry.teethSelection.species = species;
}

// Stamps kLatestVersion whatever version was read, so saving an older file upgrades it. FALSE can
// come after part of the data has gone out; Write then discards the file.
BOOL COSPToothProgression::WriteTo(COSPBufferedFile& file) const
{
    // No reader takes a string of 65,536 bytes or more.
    if (name.GetLength() >= 65536 || description.GetLength() >= 65536)
        return FALSE;
    if (!file.Write(static_cast<unsigned int>(kMagic)) || !file.Write(static_cast<unsigned int>(kLatestVersion)) ||
        !file.WriteString(name) || !file.WriteString(description) ||
        !file.Write(static_cast<unsigned int>(entries.size())))
        return FALSE;
    for (const _OSPToothProgressionEntry& entry : entries)
        if (file.WriteBytes(&entry, sizeof entry) != static_cast<int>(sizeof entry))
            return FALSE;
    return textAssociations.Save(&file);
}

BOOL COSPToothProgression::Write(const char* path)
{
    // Stands in for a null path in the messages, since %s needs a real string.
    const char* shown = path ? path : "";
    COSPReplacingFile file;
    if (path == nullptr || *path == '\0' || !file.OpenReplace(path)) {
        OSPSetLastErrorFormatted("Unable to write to the tooth progression file: '%s'", shown);
        return FALSE;
    }
    fileName = path;
    if (!WriteTo(file) || !file.Commit()) {
        file.Discard();
        OSPSetLastErrorFormatted("Unable to write to the tooth progression file: '%s'", shown);
        return FALSE;
    }
    return TRUE;
}

BOOL COSPToothProgression::Save()
{
    if (fileName.IsEmpty()) {
        OSPSetLastErrorFormatted("There was no progression filename specified.");
        return FALSE;
    }
    // A copy is needed because Write assigns to fileName while still using its path argument,
    // which must not point into the string being assigned.
    const CString path = fileName;
    return Write(path);
}

UINT COSPToothProgression::CountShotsOfType(uint32_t action) const
{
    UINT count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const _OSPToothProgressionEntry& entry : entries)
        count += entry.action == action;
    return count;
}

// Returns where the step is afterwards, so a caller can keep it selected. Index 2 of three steps
// swaps with 1 and gives 1; index 0 or one out of range comes back unchanged.
int COSPToothProgression::MoveShotUp(int index)
{
    const int count = static_cast<int>(entries.size());
    if (count < 2 || index < 1 || index > count - 1)
        return index;
    std::swap(entries[static_cast<size_t>(index)], entries[static_cast<size_t>(index - 1)]);
    return index - 1;
}

// Mirror of MoveShotUp: of three steps, index 1 becomes 2, while the last, index 2, stays and is
// returned as it is.
int COSPToothProgression::MoveShotDown(int index)
{
    const int count = static_cast<int>(entries.size());
    if (count < 2 || index < 0 || index > count - 2)
        return index;
    std::swap(entries[static_cast<size_t>(index)], entries[static_cast<size_t>(index + 1)]);
    return index + 1;
}

void COSPToothProgression::ClearShotFlags(uint32_t mask)
{
    for (_OSPToothProgressionEntry& entry : entries)
        entry.flags &= ~mask;
}

void COSPToothProgression::SetShotFlags(int index, uint32_t mask, BOOL on)
{
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return;
    _OSPToothProgressionEntry& entry = entries[static_cast<size_t>(index)];
    // Only the bits in mask change: flags 5 with mask 2 becomes 7 when on, and 7 goes back to 5
    // when off.
    entry.flags = on ? (entry.flags | mask) : (entry.flags & ~mask);
}

CString COSPToothProgression::DescribeShot(const _OSPToothProgressionEntry* shot)
{
    if (shot == nullptr)
        return CString();
    CString text;
    switch (shot->action) {
    case 0: {
        CString teeth;
        OSPGetTeethDescription(teeth, &shot->teethSelection, "", nullptr);
        text.Format(OSPTranslate("Capture for teeth: %s").GetString(), teeth.GetString());
        break;
    }
    case 1: text = OSPTranslate("Prompt user for teeth"); break;
    case 2: text = OSPTranslate("Continuous capture with no prompts"); break;
    case 3: text = OSPTranslate("Continuous capture prompting before image acqusition"); break;
    case 4: text = OSPTranslate("Prompt user for shots to be taken"); break;
    case 5: text = OSPTranslate("Continuous capture prompting after image acqusition"); break;
    // Read does not check action values, so a file can bring in a number outside 0 to 5.
    default: text = OSPTranslate("<Unknown>"); break;
    }
    // Independent of the action: action 1 with flags 3 reads "Prompt user for teeth; Always
    // Prompt" when untranslated.
    if (shot->flags & 2)
        text += OSPTranslate("; Always Prompt");
    return text;
}

// Loads the whole file, so damage in the steps also gives FALSE. The two outputs are assigned only
// after a successful read and otherwise keep their values.
BOOL ReadProgressionNames(const char* path, CString& name, CString& description)
{
    COSPToothProgression progression;
    if (!progression.Read(path))
        return FALSE;
    name = progression.name;
    description = progression.description;
    return TRUE;
}
