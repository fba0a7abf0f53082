// The DICOM dataset and element holders over libKoLib.so, the way the main
// program uses them: build a dataset, read its values in every form, share
// and copy items, and see failures leave empty results with the cause recorded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace dicom_dataset_wrappers_test {

// Packs the two letters with the first in the low byte, so "US" (0x55, 0x53) becomes 0x5355. The
// array parameter accepts exactly two letters and the terminator, and the casts to uint8_t keep a
// negative char from spreading into the upper bits.
constexpr uint16_t Vr(const char (&letters)[3])
{
    return static_cast<uint16_t>(static_cast<uint8_t>(letters[0]) | static_cast<uint8_t>(letters[1]) << 8);
}

// An empty error object means that nothing is recorded and is read as S_OK.
HRESULT RecordedCode()
{
    Ko::Error error;
    return !error ? S_OK : error->GetCode();
}

// Call before the operation under test, so that an older failure cannot pass for a new one.
void ClearRecord() { Ko_SetError(S_OK, nullptr); }

// A tag holds the group in its upper 16 bits and the element in its lower 16, so this one is
// (0010,0010). Comparing tags as numbers therefore gives the dataset order.
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kStudyDate = 0x00080020;
constexpr uint32_t kRows = 0x00280010;
constexpr uint32_t kWindowCenter = 0x00281050;
constexpr uint32_t kReferencedImages = 0x00081140;
constexpr uint32_t kReferencedSopInstance = 0x00081155;
constexpr uint32_t kPixelData = 0x7FE00010;

TEST(DicomDatasetHolder, BuildsAndReadsADataset)
{
    Ko::Dicom::Dataset dataset;
    ASSERT_TRUE(!!dataset);
    EXPECT_EQ(dataset.GetCount(), 0u);

    // No VR is given here, so it is derived from the tag; the next lines check that it came out as
    // US with an unsigned value.
    Ko::Dicom::Element rows = dataset.GetOrCreate(kRows);
    ASSERT_TRUE(!!rows);
    EXPECT_EQ(rows.GetVR(), Vr("US"));
    EXPECT_EQ(rows.GetValueKind(), Ko::Dicom::ValueKind::Unsigned);
    EXPECT_TRUE(rows.SetInt64(0, 512));
    EXPECT_EQ(rows.GetString(0).ToStdString(), "512");

    Ko::Dicom::Element name = dataset.GetOrCreate(kPatientName, Vr("PN"));
    EXPECT_TRUE(name.SetString(0, "Doe^Jane"));
    // Index 1 is one past the only value, so setting it extends the element to two values.
    EXPECT_TRUE(name.SetString(1, Ko::String("Roe^Richard")));
    Ko::Dicom::Element date = dataset.GetOrCreate(kStudyDate);
    EXPECT_TRUE(date.SetString(0, "20240229"));

    // In tag order, and the same element objects that were handed out.
    std::vector<uint32_t> tags;
    for (const Ko::Dicom::Element& element : dataset)
        tags.push_back(element.GetTag());
    // The elements were created as rows, name, date, so this order can only come from the tags.
    EXPECT_EQ(tags, (std::vector<uint32_t>{kStudyDate, kPatientName, kRows}));
    EXPECT_EQ(dataset.GetElement(kRows).Get(), rows.Get());
    EXPECT_TRUE(dataset.Contains(kPatientName));
    // Asking for an absent tag must not create it; GetOrCreate is the call that does.
    EXPECT_FALSE(dataset.Contains(0x00100020));
    EXPECT_TRUE(!dataset.GetElement(0x00100020));

    std::vector<std::string> names;
    for (const Ko::String& text : name)
        names.push_back(text.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Doe^Jane", "Roe^Richard"}));
}

TEST(DicomDatasetHolder, ValuesInEveryForm)
{
    Ko::Dicom::Dataset dataset;
    Ko::Dicom::Element center = dataset.GetOrCreate(kWindowCenter);
    ASSERT_EQ(center.GetVR(), Vr("DS"));
    center.SetString(0, "2.5");
    center.SetString(1, "-40");
    int64_t whole = 0;
    // The text "2.5" reads as the whole number 2, while the binary double -2.5 further down reads
    // as -3. Text and stored doubles follow different conversion rules.
    EXPECT_TRUE(center.TryGetInt64(0, whole));
    EXPECT_EQ(whole, 2);
    double real = 0;
    EXPECT_TRUE(center.TryGetDouble(0, real));
    EXPECT_EQ(real, 2.5);
    uint64_t unsignedValue = 7;
    EXPECT_FALSE(center.TryGetUInt64(1, unsignedValue));  // a minus sign is no unsigned number
    EXPECT_EQ(unsignedValue, 7u);

    std::vector<double> reals;
    for (double value : center.Values<double>())
        reals.push_back(value);
    EXPECT_EQ(reals, (std::vector<double>{2.5, -40}));
    std::vector<int64_t> signedValues;
    for (int64_t value : center.Values<int64_t>())
        signedValues.push_back(value);
    EXPECT_EQ(signedValues, (std::vector<int64_t>{2, -40}));
    // Indexing has no way to report failure, so "-40" as unsigned gives 0 here, where TryGetUInt64
    // answered false and left its target alone.
    EXPECT_EQ(center.Values<uint64_t>()[1], 0u);  // unreadable values read as 0

    Ko::Dicom::Element level = dataset.GetOrCreate(0x00289001, Vr("FD"));
    level.SetDouble(0, -2.5);
    EXPECT_EQ(level.Values<int64_t>()[0], -3);  // half away from zero
    EXPECT_EQ(level.GetString(0).ToStdString(), "-2.5");

    Ko::Dicom::Element date = dataset.GetOrCreate(kStudyDate);
    date.SetString(0, "20240229");
    // There is no 30 February, so this value is stored as text but yields an invalid date, while
    // 29 February 2024 above is a real leap day.
    date.SetString(1, "2024-02-30");
    Ko::DateTimeInfo info{};
    ASSERT_EQ(Ko_GetDateTimeInfo(date.Values<Ko::DateTime>()[0], &info), S_OK);
    EXPECT_EQ(info.Year, 2024);
    EXPECT_EQ(info.Month, 2);
    EXPECT_EQ(info.Day, 29);
    EXPECT_FALSE(date.GetDateTime(1).IsValid());
    Ko::Dicom::Element time = dataset.GetOrCreate(0x00080030);  // TM: a time of day on day one
    time.SetString(0, "103000");
    // "103000" is hours, minutes and seconds: 10 hours plus 30 minutes, in ticks.
    EXPECT_EQ(time.GetDateTime(0).Ticks(), 10 * Ko::DateTime::TicksPerHour + 30 * Ko::DateTime::TicksPerMinute);
    EXPECT_FALSE(level.GetDateTime(0).IsValid());  // not a date VR

    Ko::Dicom::Element words = dataset.GetOrCreate(0x00091010, Vr("OW"));
    const uint16_t samples[] = {1, 0x1234, 0xFFFF};
    // The length is in bytes, 6 for three samples, while the indexes of Values count 16-bit words,
    // so index 1 is 0x1234.
    EXPECT_TRUE(words.SetBytes(samples, sizeof samples));
    const uint8_t* data = nullptr;
    UINT length = 0;
    ASSERT_TRUE(words.GetBytes(data, length));
    ASSERT_EQ(length, sizeof samples);
    EXPECT_EQ(std::memcmp(data, samples, length), 0);
    EXPECT_EQ(words.Values<uint64_t>()[1], 0x1234u);

    Ko::Dicom::Element pixels = dataset.GetOrCreate(kPixelData);
    ASSERT_EQ(pixels.GetValueKind(), Ko::Dicom::ValueKind::Fragments);
    const uint8_t frame[] = {10, 20, 30};
    // Writing fragment 1 of an empty element also brings fragment 0 into being, hence the count of
    // 2.
    EXPECT_TRUE(pixels.SetFragment(1, frame, sizeof frame));
    EXPECT_EQ(pixels.GetCount(), 2u);
    ASSERT_TRUE(pixels.GetFragment(1, data, length));
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(data[2], 30);

    // The two values "2.5" and "-40" become one. Growing to 3 afterwards fills the new places with
    // empty texts, which read as "" and not as a failure.
    EXPECT_TRUE(center.RemoveAt(0));
    EXPECT_TRUE(center.RemoveAt(9));  // nothing there: answered, not failed
    EXPECT_EQ(center.GetCount(), 1u);
    EXPECT_TRUE(center.Resize(3));
    EXPECT_EQ(center.GetString(2).ToStdString(), "");
    EXPECT_TRUE(center.Clear());
    EXPECT_EQ(center.GetCount(), 0u);
}

TEST(DicomDatasetHolder, ItemsAreSharedAndClonesAreDeep)
{
    Ko::Dicom::Dataset dataset;
    Ko::Dicom::Element sequence = dataset.GetOrCreate(kReferencedImages);
    ASSERT_EQ(sequence.GetValueKind(), Ko::Dicom::ValueKind::Sequence);
    Ko::Dicom::Dataset item;
    item.GetOrCreate(kReferencedSopInstance).SetString(0, "1.2.3.4");
    // The sequence keeps the item object itself, not a copy, so later changes through either
    // holder are seen by both.
    EXPECT_TRUE(sequence.SetItem(0, item));
    EXPECT_EQ(sequence.GetItem(0).Get(), item.Get());
    EXPECT_EQ(sequence.Values<Ko::Dicom::Dataset>()[0].Get(), item.Get());

    Ko::Path path("/tmp/holder-test.dcm");
    ASSERT_TRUE(dataset.SetPath(path));
    EXPECT_EQ(dataset.GetPath().ToString(), "/tmp/holder-test.dcm");

    Ko::Dicom::Dataset copy = dataset.Clone();
    ASSERT_TRUE(!!copy);
    EXPECT_NE(copy.Get(), dataset.Get());
    // Equality goes by content, since the two are different objects, and the clone also carries
    // the path along.
    EXPECT_TRUE(copy.Equals(dataset));
    EXPECT_EQ(copy.GetPath().ToString(), "/tmp/holder-test.dcm");
    Ko::Dicom::Dataset copiedItem = copy.GetElement(kReferencedImages).GetItem(0);
    ASSERT_TRUE(!!copiedItem);
    EXPECT_NE(copiedItem.Get(), item.Get());
    // Changing the nested item of the clone is the real test of depth: with a shared item the
    // original would read "9.9" too, and the datasets would still be equal.
    copiedItem.GetElement(kReferencedSopInstance).SetString(0, "9.9");
    EXPECT_FALSE(copy.Equals(dataset));
    EXPECT_EQ(item.GetElement(kReferencedSopInstance).GetString(0).ToStdString(), "1.2.3.4");

    Ko::Dicom::Element clone = sequence.Clone();
    EXPECT_TRUE(clone.Equals(sequence));
    EXPECT_NE(clone.Get(), sequence.Get());

    // The same element in two datasets; removing hands it back.
    Ko::Dicom::Dataset other;
    EXPECT_TRUE(other.Insert(sequence));
    EXPECT_EQ(other.GetElement(kReferencedImages).Get(), sequence.Get());
    // Removal takes the element out of this dataset only; the other one still holds it. A second
    // removal finds nothing and gives an empty holder.
    Ko::Dicom::Element removed = dataset.Remove(kReferencedImages);
    EXPECT_EQ(removed.Get(), sequence.Get());
    EXPECT_TRUE(!dataset.Remove(kReferencedImages));
    EXPECT_TRUE(other.Contains(kReferencedImages));
    other.Clear();
    EXPECT_EQ(other.GetCount(), 0u);
}

TEST(DicomDatasetHolder, ReadsAFile)
{
    char folder[] = "/tmp/ko_dicom_holder_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/image.dcm";
    Ko::Path path(file);
    {
        Ko::Dicom::Dataset written;
        written.GetOrCreate(0x00080016).SetString(0, "1.2.840.10008.5.1.4.1.1.7");
        written.GetOrCreate(0x00080018).SetString(0, "1.2.3.4.5");
        written.GetOrCreate(kPatientName).SetString(0, "Doe^Jane");
        ASSERT_EQ(Ko_WriteDicomFile(written.Get(), path.Get()), S_OK);
    }
    Ko::Dicom::Dataset read(path);
    ASSERT_TRUE(!!read);
    EXPECT_EQ(read.GetElement(kPatientName).GetString(0).ToStdString(), "Doe^Jane");
    EXPECT_EQ(read.GetPath().ToString(), file);

    // The constructor does not throw for a missing file: the holder is empty and the cause is in
    // the record.
    Ko::Dicom::Dataset missing(Ko::Path(std::string(folder) + "/missing.dcm"));
    EXPECT_TRUE(!missing);
    EXPECT_NE(RecordedCode(), S_OK);
    // rmdir removes only an empty folder, so the file has to go first.
    std::remove(file.c_str());
    rmdir(folder);
}

TEST(DicomDatasetHolder, FailuresLeaveEmptyResultsAndTheCause)
{
    Ko::Dicom::Dataset dataset;
    Ko::Dicom::Element name = dataset.GetOrCreate(kPatientName);
    name.SetString(0, "Doe^Jane");

    ClearRecord();
    // The name has one value, so index 1 is out of range. Asking the same element for an item is a
    // matter of type instead and gives a different code.
    EXPECT_TRUE(!name.GetString(1));
    EXPECT_EQ(RecordedCode(), E_BOUNDS);
    EXPECT_TRUE(!name.GetItem(0));
    EXPECT_EQ(RecordedCode(), 20);  // "Type mismatch"
    EXPECT_TRUE(!dataset.GetAt(5));
    EXPECT_EQ(RecordedCode(), E_BOUNDS);
    Ko::Dicom::Element rows = dataset.GetOrCreate(kRows);
    // Rows holds unsigned numbers, so text that is no number is refused.
    EXPECT_FALSE(rows.SetString(0, "not a number"));

    // Empty holders answer empty and record E_POINTER.
    Ko::Dicom::Dataset none(nullptr);
    Ko::Dicom::Element nothing;
    // Each entry returns true when the answer is the empty one for its type: 0, false or an empty
    // holder.
    for (const auto& call : std::vector<std::function<bool()>>{
             [&] { return none.GetCount() == 0; },
             [&] { return !none.GetElement(kRows); },
             [&] { return !none.GetOrCreate(kRows); },
             [&] { return !none.Contains(kRows); },
             [&] { return !none.Clone(); },
             [&] { return !none.GetPath(); },
             [&] { return !none.Equals(dataset); },
             [&] { return nothing.GetTag() == 0; },
             [&] { return nothing.GetCount() == 0; },
             [&] { return !nothing.SetInt64(0, 1); },
             [&] { return !nothing.GetString(0); },
             [&] { return !nothing.Clone(); },
         }) {
        ClearRecord();
        EXPECT_TRUE(call());
        EXPECT_EQ(RecordedCode(), E_POINTER);
    }
    // Here the dataset is real and only the argument is empty, so Insert records E_INVALIDARG and
    // not E_POINTER.
    EXPECT_FALSE(dataset.Equals(none));
    EXPECT_FALSE(dataset.Insert(nothing));
    EXPECT_EQ(RecordedCode(), E_INVALIDARG);
}

}  // namespace dicom_dataset_wrappers_test
