// The note page inside the first-run set-up, the host it is made for, with
// the library's registered pages after it, and made by its default
// constructor: title, note text, colour, weight and size as the flags ask,
// and a save that stores nothing. QM_PREFERENCES_DOC_DIR=docs writes
// docs/initial-setup-pages.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "databases/initial_setup_dlg.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_note.h"
#include "preferences_test_support.h"

namespace note_page_test {
namespace {

using namespace qm::test;

CPrefPageNote* NoteOf(CInitialSettupDlg& dialog)
{
    std::vector<COCTRLPScrollableOptionsDialog*> pages;
    dialog.GetOptionsList().GetAllPages(pages);
    return pages.empty() ? nullptr : dynamic_cast<CPrefPageNote*>(pages.front());
}

CString HeaderTitle(CPrefPageNote& page)
{
    CString title;
    page.headerBox.GetWindowText(title);
    return title;
}

TEST(NotePage, TheFirstRunSetUpShowsItsNoteLargeBoldAndNavy)
{
    PreferencesRoot root;
    qm::preferences::RegisterPreferencePages();
    CInitialSettupDlg dialog;
    RunModal<CInitialSettupDlg>(dialog, [&](CInitialSettupDlg& shown) {
        CPrefPageNote* note = NoteOf(shown);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->templateId, 13119);
        EXPECT_STREQ(HeaderTitle(*note).GetString(), "Are you and advanced user or administrator?");
        EXPECT_EQ(note->GetNote().text.Find("NOTE:  Unless you are an experienced user"), 0);
        EXPECT_EQ(note->GetNote().textColor, 0x800000u);
        EXPECT_EQ(note->GetNote().fontDescription.lfWeight, 800);
        // Twelve points, the height left to the font.
        EXPECT_EQ(note->GetNote().fontDescription.lfWidth, 120);
        EXPECT_TRUE(note->IsWindowVisible());
        EXPECT_TRUE(note->GetPicture().IsWindowVisible());
        // The library's registered pages follow the note, in the set-up's order.
        std::vector<COCTRLPScrollableOptionsDialog*> pages;
        shown.GetOptionsList().GetAllPages(pages);
        std::vector<std::string> names;
        for (auto* page : pages)
            names.push_back(page->templateName.GetString());
        std::vector<std::string> expected{"CPrefPageNote"};
        for (int i = 0; i < CInitialSettupDlg::kFirstRunPageCount; ++i)
            if (IsPrefPageRegistered(CInitialSettupDlg::kFirstRunPages[i]))
                expected.push_back(CInitialSettupDlg::kFirstRunPages[i]);
        EXPECT_GE(expected.size(), 5u);
        EXPECT_EQ(names, expected);
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/initial-setup-pages.png");
        }
        ClickButton(shown.GetOkButton());
    });
    // The note stores nothing, so OK saved only what the store held.
    EXPECT_TRUE(root.boxes.empty());
}

// At the set-up's own size every page, the note's included, fits the list's
// width: no horizontal scroll bar, no page or header past the right edge,
// and the note's wrapped text inside its label. Wider, the note widens.
TEST(NotePage, AtTheSetUpsDefaultSizeNoPageNeedsAHorizontalScrollBar)
{
    PreferencesRoot root;
    qm::preferences::RegisterPreferencePages();
    CInitialSettupDlg dialog;
    RunModal<CInitialSettupDlg>(dialog, [&](CInitialSettupDlg& shown) {
        QCoreApplication::processEvents();
        CRect size(0, 0, 400, 300);
        shown.MapDialogRect(size);
        CRect window;
        shown.GetWindowRect(window);
        EXPECT_EQ(window.Width(), size.Width());
        COCTRLPScrollableOptionsList& list = shown.GetOptionsList();
        EXPECT_FALSE(list.GetStyle() & WS_HSCROLL);
        EXPECT_TRUE(list.GetStyle() & WS_VSCROLL);  // the pages are many: the list scrolls down only
        CRect client;
        list.GetClientRect(client);
        EXPECT_LE(list.GetTotalSize().cx, client.Width());
        list.ClientToScreen(client);
        std::vector<COCTRLPScrollableOptionsDialog*> pages;
        list.GetAllPages(pages);
        // The note and every page of the first run.
        EXPECT_EQ(pages.size(), 1u + CInitialSettupDlg::kFirstRunPageCount);
        for (COCTRLPScrollableOptionsDialog* page : pages) {
            SCOPED_TRACE(page->templateName.GetString());
            CRect rect, header;
            page->GetWindowRect(rect);
            page->headerBox.GetWindowRect(header);
            EXPECT_LE(rect.right, client.right);
            EXPECT_LE(header.right, client.right);
        }
        CPrefPageNote* note = NoteOf(shown);
        ASSERT_NE(note, nullptr);
        auto noteFits = [&] {
            CRect label, page;
            note->GetNote().GetWindowRect(label);
            note->GetWindowRect(page);
            const CSize text = note->GetNote().GetTextSize(TRUE, nullptr);
            EXPECT_LE(label.right, page.right);
            EXPECT_LE(text.cx, label.Width());
            EXPECT_LE(text.cy, label.Height());
            return label.Width();
        };
        const int narrow = noteFits();
        shown.SetWindowPos(nullptr, 0, 0, window.Width() + 200, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
        QCoreApplication::processEvents();
        EXPECT_GT(noteFits(), narrow);
        EXPECT_FALSE(list.GetStyle() & WS_HSCROLL);
        ClickButton(shown.GetCancelButton());
    });
}

TEST(NotePage, FlagsOtherThanOneAndTheDefaultConstructorGiveANormalNote)
{
    struct Case {
        const char* name;
        std::function<CPrefPageNote*()> make;
        const char* title;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {"default", [] { return new CPrefPageNote; }, "", "", 0x800000},
        {"bold 2, small", [] { return new CPrefPageNote("Heads up", "Read this.", 0x0000FF, FALSE, 2, nullptr); },
         "Heads up", "Read this.", 0x0000FF},
    };
    for (const Case& c : cases) {
        PreferencesRoot root;
        RegisterPrefPageNote([&c](LPCTSTR, LPCTSTR, COLORREF, BOOL, BOOL, CWnd*) -> COCTRLPScrollableOptionsDialog* {
            return c.make();
        });
        CInitialSettupDlg dialog;
        RunModal<CInitialSettupDlg>(dialog, [&](CInitialSettupDlg& shown) {
            CPrefPageNote* note = NoteOf(shown);
            ASSERT_NE(note, nullptr) << c.name;
            EXPECT_STREQ(HeaderTitle(*note).GetString(), c.title) << c.name;
            EXPECT_STREQ(note->GetNote().text.GetString(), c.text) << c.name;
            EXPECT_EQ(note->GetNote().textColor, c.colour) << c.name;
            EXPECT_EQ(note->GetNote().fontDescription.lfWeight, 400) << c.name;
            EXPECT_NE(note->GetNote().fontDescription.lfWidth, 120) << c.name;
            EXPECT_TRUE(note->SaveOptions());
            ClickButton(shown.GetOkButton());
        });
    }
}

}  // namespace
}  // namespace note_page_test
