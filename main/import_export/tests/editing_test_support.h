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
#include <utility>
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

// Writes images, each with the attributes given as "Keyword=value", from
// one start of Python.
inline void WriteCorrectionImages(
    const std::vector<std::pair<std::filesystem::path, std::vector<std::string>>>& images)
{
    std::string command = std::string(kEditingPython) + " " QM_TEST_DATA_DIR "/write_correction_image.py";
    for (const auto& [path, attributes] : images) {
        command += " -- " + Quoted(path.string());
        for (const std::string& attribute : attributes)
            command += " " + Quoted(attribute);
    }
    ShellOutput(command);
}

// Writes an image with the attributes given as "Keyword=value".
inline void WriteCorrectionImage(const std::filesystem::path& path, const std::vector<std::string>& attributes)
{
    WriteCorrectionImages({{path, attributes}});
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

// The Python expressions' values over each file read as `d`, each as
// print() shows it, from one Python for all the files: a start of Python
// with pydicom costs more than a small case's own work, and the merge cases
// read eight values from each of a dozen files. values[file][expression].
inline std::vector<std::vector<std::string>> PydicomValues(const std::vector<std::filesystem::path>& files,
                                                           const std::vector<std::string>& expressions)
{
    // Each value ends with a record separator, which no value prints.
    const char* const program = "import pydicom,sys\n"
                                "n=int(sys.argv[1])\n"
                                "for f in sys.argv[2+n:]:\n"
                                "    d=pydicom.dcmread(f)\n"
                                "    for e in sys.argv[2:2+n]:\n"
                                "        sys.stdout.write(str(eval(e)).rstrip('\\r\\n')+'\\x1e')\n";
    std::string command = std::string(kEditingPython) + " -c " + Quoted(program) + " " +
                          std::to_string(expressions.size());
    for (const std::string& expression : expressions)
        command += " " + Quoted(expression);
    for (const std::filesystem::path& file : files)
        command += " " + Quoted(file.string());
    const std::string output = ShellOutput(command);
    std::vector<std::vector<std::string>> values(files.size());
    size_t start = 0;
    for (std::vector<std::string>& row : values) {
        for (size_t i = 0; i < expressions.size(); ++i) {
            const size_t end = output.find('\x1e', start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "pydicom printed fewer values than asked for:\n" << output;
                row.resize(expressions.size());
                break;
            }
            row.push_back(output.substr(start, end - start));
            start = end + 1;
        }
    }
    return values;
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
