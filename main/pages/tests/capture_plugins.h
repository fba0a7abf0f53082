// The capture road's test plug-ins for the pages' captures: copied into a
// data root's program folder and loaded by the program's plug-in manager,
// the images they deliver written by the capture road's pydicom script, the
// records they were handed read back from their log with python3's struct,
// and the device dialog's choice made by a click on a plug-in's row.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "capture/ixdll_manager.h"
#include "capture/select_capture_device_dlg.h"
#include "controls/tree_control.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer_process.h"

namespace qm::test {

using CaptureRecord = std::map<std::string, std::string>;

inline void InstallCapturePlugIns(const std::filesystem::path& dataRoot, std::initializer_list<const char*> plugins)
{
    for (const char* plugin : plugins)
        std::filesystem::copy_file(std::filesystem::path(CAPTURE_TEST_PLUGIN_DIR) / (std::string(plugin) + ".IXDLL"),
                                   dataRoot / "Bin" / (std::string(plugin) + ".IXDLL"),
                                   std::filesystem::copy_options::overwrite_existing);
    qm::capture::GetIXDLLManager().LoadExtensions();
}

// Intraoral images the plug-ins deliver, one per SOP Instance UID, of the
// script's kind ("gray", or "sensor" for calibrated ones): the first
// through the save-as-you-go callback, the others one by one afterwards.
inline std::vector<std::filesystem::path> DeliverCaptureImages(const std::filesystem::path& folder,
                                                              const std::vector<std::string>& uids,
                                                              const std::string& kind = "gray")
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> argv{"/usr/bin/python3", std::string(QM_CAPTURE_TEST_DATA_DIR) + "/capture_images.py",
                                  "write", folder.string()};
    std::vector<std::filesystem::path> files;
    std::string list;
    for (size_t i = 0; i < uids.size(); ++i) {
        argv.push_back(kind + "::" + uids[i]);
        files.push_back(folder / ("image" + std::to_string(i + 1) + ".dcm"));
        list += (i ? ";" : "") + files.back().string();
    }
    const CommandResult written = RunCommand(argv);
    EXPECT_EQ(written.exitCode, 0) << written.output;
    setenv("CAPTURE_TEST_IMAGES", list.c_str(), 1);
    return files;
}

// The capture calls the plug-ins logged, in order, with their records' fields.
inline std::vector<CaptureRecord> ReadCaptureRecords(const std::filesystem::path& log)
{
    std::vector<CaptureRecord> records;
    if (!std::filesystem::exists(log))
        return records;
    const CommandResult read =
        RunCommand({"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/capture_records.py", log.string()});
    EXPECT_EQ(read.exitCode, 0) << read.output;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        CaptureRecord record;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) {
            const size_t equals = field.find('=');
            record[field.substr(0, equals)] = field.substr(equals + 1);
        }
        records.push_back(record);
    }
    return records;
}

// Clicks the plug-in's row in whichever group of the device dialog holds it.
inline void ChooseCaptureDevice(qm::capture::CSelectCaptureDeviceDlg& device, const char* name)
{
    std::string offered;
    for (COCTRLPTreeViewCtrl* tree : {&device.GetCompliantTree(), &device.GetOtherTree()}) {
        for (HTREEITEM group = tree->GetChildItem(TVI_ROOT); group; group = tree->GetNextSiblingItem(group)) {
            for (HTREEITEM item = tree->GetChildItem(group); item; item = tree->GetNextSiblingItem(item)) {
                offered += std::string(" ") + tree->GetItemText(item).GetString();
                if (tree->GetItemText(item) != name)
                    continue;
                // The groups come collapsed: the row shows once its group is open.
                tree->Expand(group, FALSE);
                COCTRLPTreeCtrl& body = tree->GetBodyTree();
                body.EnsureLayout();
                CRect client;
                body.GetClientRect(client);
                for (int y = 0; y < client.bottom; ++y)
                    if (body.HitTest(40, y, nullptr) == item) {
                        Click(body, CPoint(40, y + 2));
                        EXPECT_TRUE(RunUntil([&] { return device.HasEnded() != FALSE; }, 5000));
                        return;
                    }
            }
        }
    }
    ADD_FAILURE() << name << " is not offered:" << offered;
}

}  // namespace qm::test
