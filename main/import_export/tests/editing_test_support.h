// The editing and data correction tests' world: images written by pydicom
// (tests/data/write_correction_image.py), read back with pydicom and
// dcmdump, and the running dialogs driven by clicks and typing.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import_export_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"

namespace qm::test {

inline const char* const kEditingPython = "/usr/bin/python3";

inline std::string ShellOutput(const std::string& command)
{
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Writes an image with the attributes given as "Keyword=value".
inline void WriteCorrectionImage(const std::filesystem::path& path, const std::vector<std::string>& attributes)
{
    std::string command = std::string(kEditingPython) + " " QM_TEST_DATA_DIR "/write_correction_image.py " +
                          Quoted(path.string());
    for (const std::string& attribute : attributes)
        command += " " + Quoted(attribute);
    ShellOutput(command);
}

// The Python expression's value over the file read as `d`, printed.
inline std::string Pydicom(const std::filesystem::path& path, const std::string& expression)
{
    std::string output = ShellOutput(std::string(kEditingPython) +
                                     " -c " + Quoted("import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); print(" +
                                                     expression + ")") +
                                     " " + Quoted(path.string()));
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

inline std::string Dcmdump(const std::filesystem::path& path, const char* tag)
{
    return ShellOutput("dcmdump +P " + std::string(tag) + " " + Quoted(path.string()));
}

inline void RequireEditingPeers()
{
    QM_REQUIRE_PEER(RunCommand(std::string(kEditingPython) + " -c 'import pydicom, numpy'").empty(), "pydicom");
    QM_REQUIRE_PEER(RunCommand("command -v dcmdump >/dev/null").empty(), "dcmdump");
}

inline void Settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Picks the item with the text by the arrow keys, as a user does.
inline void PickComboText(CWnd& combo, const char* text)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    int index = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).trimmed() == QString::fromUtf8(text))
            index = i;
    ASSERT_GE(index, 0) << text;
    combo.SetFocus();
    const int steps = index - box->currentIndex();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    Settle();
}

// Runs the dialog modally with `act` acting in it; the modal result.
template <typename Dialog>
INT_PTR RunModal(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    INT_PTR result = -1;
    InDialog<Dialog>([&] { result = dialog.DoModal(); }, act);
    return result;
}

inline CWnd& Item(CWnd& dialog, UINT id)
{
    CWnd* item = dialog.GetDlgItem(static_cast<int>(id));
    EXPECT_NE(item, nullptr) << id;
    return *item;
}

inline std::string TextOf(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text.GetString();
}

}  // namespace qm::test
