#include "controls/tooth_progression.h"

#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/translator.h"

namespace {

constexpr int kBufferSize = 51200;
constexpr char kInvalidFile[] = "An invalid progression file was detected.  The file could not be read: '%s'";

}  // namespace

COSPToothProgression::~COSPToothProgression() { Reset(); }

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
    Reset();
    COSPBufferedFile file(kBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open the tooth progression file: '%s'", path ? path : "");
        return FALSE;
    }
    fileName = path;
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
        if (file.ReadBytes(&entry, sizeof entry) != static_cast<int>(sizeof entry))
            return invalid();
        entries.push_back(entry);
    }
    if (version >= 2 && !textAssociations.Load(&file))
        return invalid();
    file.Close();
    return TRUE;
}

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
    return AnyEntry([](const _OSPToothProgressionEntry& e) { return e.action == 1 || e.action == 4; });
}

BOOL COSPToothProgression::HasContinuousShots() const
{
    return AnyEntry(
        [](const _OSPToothProgressionEntry& e) { return e.action == 2 || e.action == 3 || e.action == 5; });
}

BOOL COSPToothProgression::HasMultipleShotStep() const
{
    return AnyEntry([](const _OSPToothProgressionEntry& e) { return e.action == 4; });
}

void COSPToothProgression::SetSpecies(UINT species)
{
    for (_OSPToothProgressionEntry& entry : entries)
        entry.teethSelection.species = species;
}
