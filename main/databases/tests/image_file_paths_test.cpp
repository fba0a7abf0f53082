// Wrappers from elsewhere pointed at the database's own file.
#include <gtest/gtest.h>

#include <fstream>

#include "databases/image_file_paths.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "image_database_fixture.h"

namespace qm::test {
namespace {

class ImageFilePathsTest : public ImageDatabaseTest {
protected:
    CKoDicomImageWrapper* Wrapper(const std::string& uid, const char* fileName)
    {
        auto* wrapper = new CKoDicomImageWrapper;
        Ko::Dicom::Dataset dataset = MakeImage(uid);
        wrapper->AttachWithFileName(dataset, fileName);
        return wrapper;
    }
};

TEST_F(ImageFilePathsTest, OnlyAnExistingDatabaseFileReplacesTheName)
{
    ASSERT_TRUE(database.AddImage(MakeImage("1.2.3.10")));
    // A file named like an image without its entry still is that image's file.
    { std::ofstream(ImagePath("1.2.3.11")) << "x"; }
    ASSERT_TRUE(std::ofstream(folder.File("outside.DIC")) << "x");

    struct Case {
        const char* uid;
        const char* before;
        std::string after;
    };
    const Case cases[] = {
        {"1.2.3.10", "/tmp/retrieved.DIC", ImagePath("1.2.3.10")},
        {"1.2.3.11", "", ImagePath("1.2.3.11")},
        {"1.2.3.12", "/tmp/kept.DIC", "/tmp/kept.DIC"},   // no file in the database
        {"", "/tmp/no-uid.DIC", "/tmp/no-uid.DIC"},       // never "/.DIC"
        {"../outside", "/tmp/escape.DIC", "/tmp/escape.DIC"},  // stays out of other folders
    };
    CKoDicomImageWrapperList list;
    for (const Case& c : cases)
        list.Add(Wrapper(c.uid, c.before));
    ResolveImageFilePaths(list, database);
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list[i]->fileName.GetString(), cases[i].after) << cases[i].uid;

    ResolveImageFilePath(nullptr, database);
    CKoDicomImageWrapper empty;
    ResolveImageFilePath(&empty, database);
    EXPECT_TRUE(empty.fileName.IsEmpty());
}

}  // namespace
}  // namespace qm::test
