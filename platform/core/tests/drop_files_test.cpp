/*
 * Checks both halves of a file drop: turning a URI list into local paths, and packing paths and a
 * drop point into a DROPFILES block, which a helper reads back by walking its memory.
 */
#include "platform/drop_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/global_memory.h"

namespace drop_files_test {

using qm::platform::LocalPathsFromUriList;

std::vector<std::string> Read(HDROP drop, POINT* point)
{
    std::vector<std::string> paths;
    auto* header = static_cast<const DROPFILES*>(GlobalLock(reinterpret_cast<HGLOBAL>(drop)));
    // EXPECT and a return by hand, as ASSERT needs a function that returns void.
    EXPECT_NE(header, nullptr);
    if (!header)
        return paths;
    *point = header->pt;
    EXPECT_EQ(header->pFiles, sizeof(DROPFILES));
    EXPECT_FALSE(header->fWide);
    // The names lie back to back, each with its NUL, and an empty name ends the list; a block
    // without paths stops at once.
    for (const char* at = reinterpret_cast<const char*>(header) + header->pFiles; *at; at += std::strlen(at) + 1)
        paths.emplace_back(at);
    GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
    return paths;
}

TEST(DropFiles, TakesLocalFilesOfAUriListAndDecodesTheirEscapes)
{
    const std::string list =
        "# dragged from the file manager\r\n"
        "file:///home/anne/Scans/CT%20head.dcm\r\n"
        "file://localhost/tmp/%C3%A9t%C3%A9.png\r\n"
        "file://LOCALHOST/a\r\n"
        "file:/short/form\r\n"
        "\r\n"
        "http://example.org/x.dcm\r\n"
        "file://server/share/x.dcm\r\n"
        "file:///bad%2\r\n"
        "file:///bad%zz\r\n"
        "file:///nul%00here\r\n"
        "file:relative\r\n"
        "FILE:///upper?query#fragment\n"
        "file:///last-without-end";
    // Left out are the comment, the blank line, the other scheme, the foreign host, the broken
    // escapes, the %00 and the relative path. Scheme and host match in either case, and query and
    // fragment are cut off.
    EXPECT_EQ(LocalPathsFromUriList(list),
              (std::vector<std::string>{"/home/anne/Scans/CT head.dcm", "/tmp/\xC3\xA9t\xC3\xA9.png", "/a",
                                        "/short/form", "/upper", "/last-without-end"}));
    EXPECT_TRUE(LocalPathsFromUriList("").empty());
    // The explicit length 16 keeps the raw NUL in the view; a plain literal would end before it.
    EXPECT_TRUE(LocalPathsFromUriList(std::string_view("file:///raw\0nul\r\n", 16)).empty());
    EXPECT_TRUE(LocalPathsFromUriList("\r\n\n#\n").empty());
}

TEST(DropFiles, MakesTheShellsBlockOfThePathsAndThePoint)
{
    const HDROP drop = qm::platform::MakeDropFiles({"/a/b", "/c d/\xC3\xA9"}, POINT{12, -3});
    ASSERT_NE(drop, nullptr);
    POINT point{};
    EXPECT_EQ(Read(drop, &point), (std::vector<std::string>{"/a/b", "/c d/\xC3\xA9"}));
    EXPECT_EQ(point.x, 12);
    EXPECT_EQ(point.y, -3);
    // 5 is the first path with its NUL, 8 the second with a two-byte letter and its NUL, and 1 the
    // NUL that ends the list.
    EXPECT_EQ(GlobalSize(reinterpret_cast<HGLOBAL>(drop)), sizeof(DROPFILES) + 5 + 8 + 1);
    GlobalFree(reinterpret_cast<HGLOBAL>(drop));

    const HDROP empty = qm::platform::MakeDropFiles({}, POINT{});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(Read(empty, &point).empty());
    GlobalFree(reinterpret_cast<HGLOBAL>(empty));
}

}  // namespace drop_files_test
