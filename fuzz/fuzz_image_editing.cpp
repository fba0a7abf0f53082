// libFuzzer target for the image editing over outside datasets: a dataset
// read from arbitrary bytes (and a copy of it with the first byte's choice
// of a second patient or study) loaded into the edit image information
// dialog, whose fields are then applied to a scratch copy in validation
// mode, and the two merges run over copies of it held only in memory. The
// dataset is also stored in a scratch image database, found there by the
// data correction dialog's query and shown as its study, series and image
// rows, each level expanded. No crash, hang or read outside a buffer; the
// boxes are answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "import_export/edit_image_information_dlg.h"
#include "import_export/image_data_correction_dlg.h"
#include "import_export/image_merging.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"

namespace {

constexpr uint32_t kStudyUid = 0x0020000D, kSeriesUid = 0x0020000E, kSopInstanceUid = 0x00080018;

// The scratch database the result rows come from, made once for the run.
void MountScratchDatabase()
{
    const std::string root = qm::fuzz::MakeScratchFolder("qm-fuzz-image-editing-db");
    setenv(qm::platform::kDataRootVariable, root.c_str(), 1);
    std::filesystem::create_directories(root + "/Database");
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    qm::fuzz::Require(theImageDatabase.Mount((root + "/Database").c_str()) != FALSE);
}

// Every row under parent expanded in turn, as the operator's selection and
// expansion would, down to the image rows.
void ExpandAll(CImageDataCorrectionDlg& dialog, HTREEITEM parent, int depth)
{
    COCTRLPTreeViewCtrl& tree = dialog.GetResults();
    for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row)) {
        if (tree.IsCellItem(row))
            continue;
        tree.SelectOnly(row);
        dialog.ExpandSelectedItems();
        dialog.UpdateButtons();
        if (depth < 2)
            ExpandAll(dialog, row, depth + 1);
    }
}

// The dataset as a database entry (the identifying UIDs it lacks filled in),
// queried and shown by the data correction dialog, then removed again.
void ShowAsResultRows(const Ko::Dicom::Dataset& read)
{
    const Ko::Dicom::Dataset entry = read.Clone();
    if (!entry)
        return;
    for (const auto& [tag, uid] : {std::pair{kStudyUid, "1.2.826.0.1.3680043.9.7777.79.1"},
                                   std::pair{kSeriesUid, "1.2.826.0.1.3680043.9.7777.79.2"},
                                   std::pair{kSopInstanceUid, "1.2.826.0.1.3680043.9.7777.79.3"}})
        if (GetDicomString(entry, tag).IsEmpty())
            SetDicomString(entry, tag, uid, TRUE);
    if (!theImageDatabase.AddImage(entry))
        return;
    {
        CImageDataCorrectionDlg dialog;
        if (dialog.Create(CImageDataCorrectionDlg::IDD, nullptr)) {
            // No keys typed: the blank query's question is answered Yes.
            dialog.OnQuery();
            ExpandAll(dialog, TVI_ROOT, 0);
            dialog.DestroyWindow();
        }
    }
    theImageDatabase.DeleteImage(GetDicomString(entry, kSopInstanceUid), FALSE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qm::fuzz::StartOffscreenUi();
        qm::platform::ui::SetMessageBoxHook(
            [](const qm::platform::ui::MessageBoxRequest& request) { return qm::platform::ui::DefaultMessageBoxButton(request.type); });
        MountScratchDatabase();
        return true;
    }();
    (void)started;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-image-editing");
    qm::fuzz::WriteScratch(path, data + 1, size - 1);
    const Ko::Dicom::Dataset read{Ko::Path(path)};
    if (!read)
        return 0;
    {
        CEditImageInformationDlg dialog;
        dialog.m_images.AddDataset(read.Clone());
        if (choice & 1) {
            Ko::Dicom::Dataset other = read.Clone();
            if (!!other) {
                if (choice & 2)
                    SetDicomString(other, 0x00100020, "FUZZ-OTHER", TRUE);
                if (choice & 4)
                    SetDicomString(other, 0x0020000D, "1.2.3.4", TRUE);
                dialog.m_images.AddDataset(other);
            }
        }
        if (dialog.Create(CEditImageInformationDlg::IDD, nullptr)) {
            const Ko::Dicom::Dataset scratch = read.Clone();
            if (!!scratch)
                dialog.ApplyToImage(scratch, TRUE);
            dialog.DestroyWindow();
        }
    }
    ShowAsResultRows(read);
    CKoDicomImageWrapperList images;
    for (int n = 0; n < 3; ++n)
        images.AddDataset(read.Clone());
    if (choice & 8)
        qm::import_export::MergeIntoOldestSeries(images);
    else
        qm::import_export::MergeIntoOldestStudy(images);
    return 0;
}
