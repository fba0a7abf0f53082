// The system's own image-algorithm plug-ins (the intraoral filter, its
// endodontic edition and Canalite) through the host: found in the program
// folder, named and keyed, and applied through the selected-filter path with
// the very result their export gives when called directly; their settings
// files are written when the manager lets them go.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

#include "capture/real_time_filter.h"
#include "dicom_adapters/image_attributes.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "imaging/dib_conversions.h"
#include "platform/global_memory.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "utility/paths.h"

namespace {

using qm::test::PluginRoot;

// These base names serve three purposes: the files to copy, the entries to look up and the middle
// part of the settings files' names.
const char* const kShipped[] = {"OrvaneIOFilter", "OrvaneEndoFilter", "Canalite"};

// Every test here finds the three plug-ins already copied and scanned but not yet mounted; the
// first use of an entry mounts it.
class RealPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kShipped) {
            const auto source = std::filesystem::path(QM_SHIPPED_PLUGIN_DIR) / (std::string(name) + ".IADLL");
            // A failed ASSERT in SetUp keeps the test body from running. Checking first also names
            // the missing file, where the copy would only throw.
            ASSERT_TRUE(std::filesystem::exists(source)) << source;
            std::filesystem::copy_file(source, m_root.Bin() / source.filename());
        }
        GetIADLLManager().LoadExtensions();
        ASSERT_EQ(GetIADLLManager().GetCount(), 3);
    }

    CIADLLEntry* Entry(const char* name)
    {
        // The whole base name must match, not just a part of the path as in the test plug-ins'
        // fixture.
        for (INT_PTR i = 0; i < GetIADLLManager().GetCount(); ++i)
            if (OSPGetBaseName(GetIADLLManager().GetAt(i)->GetPath()) == name)
                return GetIADLLManager().GetAt(i);
        return nullptr;
    }

    // The plug-in's own export, called on a block of the image.
    static COIPImage* Direct(const CIADLLEntry* entry, const COIPImage* image, const tagImageAttributes& record)
    {
        // The entry must already be mounted: the module is released again before its export is
        // called, and only the entry's own hold keeps that function valid.
        HMODULE module = LoadLibrary(entry->GetPath());
        auto apply = reinterpret_cast<IADLLApplyProc>(GetProcAddress(module, "IADLLApplyToImage"));
        FreeLibrary(module);
        if (!apply)
            return nullptr;
        HGLOBAL input = image->CreateGlobalDIB(nullptr, 0);
        // The export gets the record's plug-in part and not its start, the same part the host
        // passes to this kind of apply; otherwise the two results could not be compared.
        HGLOBAL output =
            apply(input, reinterpret_cast<const tagOSPTeethSelection*>(record.GetPlugInPart()), nullptr);
        GlobalFree(input);
        // The output is turned into an image before its block is freed; a null output means the
        // plug-in declined and gives a null image.
        COIPImage* result = output ? OIPImageFromGlobalDIB(output) : nullptr;
        GlobalFree(output);
        return result;
    }

    // A window's text through this program's SendMessage: the plug-in's
    // windows are guests of this program's window system.
    static std::string TextOf(QWidget* widget)
    {
        char text[128] = {};
        // The window handle is kept in a property of the widget. A widget without one gives a null
        // handle and so an empty text, which matches no caption.
        if (auto handle = reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>()))
            SendMessage(handle, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // Clicks the dialog's button with the caption, by mouse events.
    static bool ClickButton(QWidget* dialog, const std::string& caption)
    {
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            // Hidden widgets are skipped, so the click goes to the first visible one with this
            // caption.
            if (!widget->isVisible() || TextOf(widget) != caption)
                continue;
            const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &press);
            // A click takes a press and a release at the same point. The release may end the
            // dialog, so the widget is not touched after it.
            QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &release);
            return true;
        }
        return false;
    }

    PluginRoot m_root;
};

TEST_F(RealPlugins, NamesKeysAndTheFilterThroughTheSelectedFilterPath)
{
    const struct {
        const char* file;
        const char* name;
    } expected[] = {{"OrvaneIOFilter", "Orvane IO Filter"},
                    {"OrvaneEndoFilter", "Orvane Endo Filter"},
                    {"Canalite", "Canalite Enhancement"}};
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(160, 120, 8));
    tagImageAttributes record;
    uint64_t keys[3] = {};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].file);
        CIADLLEntry* entry = Entry(expected[i].file);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->GetName(), expected[i].name);
        keys[i] = entry->GetGUID();
        EXPECT_NE(keys[i], 0u);
        // The base name without its extension is enough to find the key.
        EXPECT_EQ(GetIADLLManager().FindGUIDByFileName(expected[i].file), keys[i]);

        CString outputName;
        std::unique_ptr<COIPImage> filtered(ApplyRealTimeFilterOrAutoEnhancement(
            keys[i], FALSE, image.get(), "image.dcm", &record, outputName, nullptr));
        ASSERT_NE(filtered.get(), nullptr);
        EXPECT_STREQ(outputName, expected[i].name);
        // The image must really change; otherwise a filter that handed back its input could pass
        // the comparison with the direct call below.
        EXPECT_FALSE(qm::test::SamePixels(filtered.get(), image.get()));
        std::unique_ptr<COIPImage> direct(Direct(entry, image.get(), record));
        EXPECT_TRUE(qm::test::SamePixels(filtered.get(), direct.get()));
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_NE(keys[0], keys[2]);
    // Checked before the options are asked for, so the one box counted below can only come from
    // them.
    EXPECT_TRUE(m_root.boxes.empty());

    // Canalite has no options: the host says so.
    EXPECT_FALSE(Entry("Canalite")->HasExport(CIADLLEntry::kOptions));
    EXPECT_EQ(Entry("Canalite")->ShowOptions(), 0);
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].text, "The selected image algorithm extension does not have any options to display");
}

TEST_F(RealPlugins, EachLeavesItsSettingsFileOnceTheManagerEnds)
{
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(64, 48, 8));
    tagImageAttributes record;
    // Each plug-in has to be used once, because one that was never mounted would have nothing to
    // write when the manager lets it go.
    for (const char* name : kShipped) {
        CString outputName;
        std::unique_ptr<COIPImage> filtered(ApplyRealTimeFilterOrAutoEnhancement(
            Entry(name)->GetGUID(), FALSE, image.get(), "image.dcm", &record, outputName, nullptr));
        EXPECT_NE(filtered.get(), nullptr) << name;
    }
    // The plug-ins write their settings as they are unloaded.
    const std::string configuration = theConfiguration.GetConfigurationName().GetString();
    // The file name joins the configuration, the plug-in's base name and a fixed ending, so
    // Canalite's file ends in "_Canalite_IADLL.DAT" and each configuration has its own.
    auto settingsFile = [&](const char* name) { return m_root.Configs() / (configuration + "_" + name + "_IADLL.DAT"); };
    for (const char* name : kShipped)
        EXPECT_FALSE(std::filesystem::exists(settingsFile(name))) << name;
    // PluginRoot would unload the plug-ins as well, but only after the test body. Doing it here,
    // after seeing that no file exists yet, ties the writing to the unloading and not to the
    // apply.
    GetIADLLManager().UnloadAll();
    for (const char* name : kShipped)
        EXPECT_TRUE(std::filesystem::exists(settingsFile(name))) << settingsFile(name);
}

TEST_F(RealPlugins, TheIntraoralOptionsOpenThroughTheHostAndAnswerTheirButton)
{
    // Qt needs its application object before the first widget is created, and the options dialog
    // is made of widgets.
    qm::platform::ui::EnsureApplication();
    for (const char* button : {"Cancel", "OK"}) {
        SCOPED_TRACE(button);
        std::string title;
        bool clicked = false;
        // The callback is set up first because ShowOptions does not return until the dialog is
        // closed. It runs during that call, so the locals it refers to are still alive.
        qm::test::WhenModal([&](QWidget* dialog) {
            title = TextOf(dialog);
            clicked = ClickButton(dialog, button);
        });
        const int result = Entry("OrvaneIOFilter")->ShowOptions();
        EXPECT_EQ(title, "OrvaneIOFilter Options");
        EXPECT_TRUE(clicked);
        // The host passes the dialog's answer through: 1 after OK and 0 after Cancel. A plug-in
        // without options also gives 0, but with a box, which is why the boxes are checked at the
        // end.
        EXPECT_EQ(result, std::string(button) == "OK" ? 1 : 0);
    }
    EXPECT_TRUE(m_root.boxes.empty());
}

}  // namespace
