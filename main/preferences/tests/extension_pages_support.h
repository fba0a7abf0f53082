// What the tests of the extension pages share: the capture road's test
// plug-ins copied into the program folder, what they logged, and clicks on
// list and tree rows found by their text.
#pragma once

#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "capture/epldll_manager.h"
#include "capture/istdll_manager.h"
#include "capture/ixdll_manager.h"
#include "capture/wkldll_manager.h"
#include "configuration/program_configuration.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

class TestPlugIns {
public:
    TestPlugIns() : m_log(std::filesystem::temp_directory_path() / "unused")
    {
        std::filesystem::create_directories(Bin());
        m_log = std::filesystem::path(Bin()).parent_path() / "plugin.log";
        setenv("CAPTURE_TEST_LOG", m_log.c_str(), 1);
        UnloadAll();
    }
    ~TestPlugIns()
    {
        UnloadAll();
        unsetenv("CAPTURE_TEST_LOG");
    }
    // The managers are the program's own: they forget the plug-ins of
    // another test's program folder.
    static void UnloadAll()
    {
        qm::capture::GetIXDLLManager().UnloadAll();
        qm::capture::GetISTDLLManager().UnloadAll();
        qm::capture::GetEPLDLLManager().UnloadAll();
        qm::capture::GetWKLDLLManager().UnloadAll();
    }
    static std::string Bin() { return theConfiguration.GetBinFolder().GetString(); }
    // Copies a test plug-in ("SensorA.IXDLL") into the program folder, under another name when given.
    void Install(const std::string& file, std::string as = {})
    {
        std::filesystem::copy_file(std::filesystem::path(CAPTURE_TEST_PLUGIN_DIR) / file,
                                   std::filesystem::path(Bin()) / (as.empty() ? file : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(std::filesystem::path(Bin()) / name, std::ios::binary) << bytes;
    }
    // The lines the plug-ins logged that hold the text.
    std::string Log(const std::string& text = "options") const
    {
        std::ifstream in(m_log, std::ios::binary);
        std::string lines;
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                lines += line + "\n";
        return lines;
    }
    void ClearLog() const { std::filesystem::remove(m_log); }

private:
    std::filesystem::path m_log;
    SavedEnvironment m_environment{"CAPTURE_TEST_LOG"};
};

// The texts of the list's (or tree's) rows, "|"-joined columns, top to bottom.
inline std::vector<std::string> RowTexts(CWnd& list, int columns)
{
    std::vector<std::string> rows;
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    if (!tree)
        return rows;
    std::function<void(QTreeWidgetItem*, const std::string&)> add = [&](QTreeWidgetItem* item,
                                                                       const std::string& indent) {
        std::string row = indent;
        for (int c = 0; c < columns; ++c)
            row += (c ? "|" : "") + item->text(c).toStdString();
        rows.push_back(row);
        for (int i = 0; i < item->childCount(); ++i)
            add(item->child(i), indent + "  ");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        add(tree->topLevelItem(i), "");
    return rows;
}

// A left click at the point of the list's (or tree's) viewport.
inline void ClickViewport(CWnd& list, QPoint at)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// A click on the row whose first column reads the text, at any depth.
inline void ClickRow(CWnd& list, const char* text)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text;
    tree->scrollToItem(found.first());
    ClickViewport(list, tree->visualItemRect(found.first()).center());
}

}  // namespace qm::test
