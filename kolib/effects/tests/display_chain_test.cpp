// The display chain of a 12-bit grey image: read with Ko_ReadDicomFile,
// stored values normalised to the pipeline's P-Min/P-Max range, Rescale
// (slope, intercept) and Window run in the pipeline, converted to Gray8;
// equal to DCMTK's dcm2pnm +Wi 1 within one grey level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "kobitmap/convert.h"
#include "koeffects/named_effects.h"
#include "koeffects/operations.h"
#include "koeffects/pipeline.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace display_chain_test {

namespace fs = std::filesystem;

// Builds one small CT file with pydicom and sends it down two independent paths. In one, dcm2pnm
// renders it to a PGM. In the other, the library reads the stored words, scales them to a unit
// range, runs Rescale and then Window in a pipeline and converts to Gray8. The two grey planes
// meet in the sample loop at the end, which keeps the largest difference. Slope, intercept, centre
// and width appear both in the script and as C++ constants, and the two sets must stay equal.
TEST(DisplayChain, TwelveBitWindowMatchesDcm2pnm)
{
    // Probes with the same interpreter path that later runs the script, so a different python3 on
    // the PATH cannot pass the probe and then fail.
    const bool peers = std::system("command -v dcm2pnm >/dev/null 2>&1") == 0 &&
                       std::system("/usr/bin/python3 -c 'import pydicom, numpy' >/dev/null 2>&1") == 0;
    QM_REQUIRE_PEER(peers, "dcm2pnm (dcmtk) and python3-pydicom");
    qm::test::TempFolder folder("qm-display-chain");
    const fs::path file = folder.path() / "ct.dcm", out = folder.path() / "ct.pgm";
    // Unequal sides make a swapped width and height show up in the size checks.
    constexpr int W = 40, H = 30;
    const float slope = 2.0f, intercept = -1000.0f, centre = 1500.0f, width = 2000.0f;
    // The factor 3413 is odd, so multiplying modulo 4096 repeats no value within the 1200 samples.
    // Index 4 gives 13652 % 4096 = 1364, rescaled to 2 * 1364 - 1000 = 1728, which lies inside the
    // window of about 500 to 2500 and displays as about 157.
    const std::string script = R"(
import sys, numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.2'
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset(); ds.file_meta = meta; ds.is_little_endian = True; ds.is_implicit_VR = False
ds.SOPClassUID = meta.MediaStorageSOPClassUID; ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
ds.Modality = 'CT'; ds.Rows = )" + std::to_string(H) + "; ds.Columns = " + std::to_string(W) + R"(
ds.SamplesPerPixel = 1; ds.PhotometricInterpretation = 'MONOCHROME2'
ds.BitsAllocated = 16; ds.BitsStored = 12; ds.HighBit = 11; ds.PixelRepresentation = 0
ds.RescaleSlope = '2'; ds.RescaleIntercept = '-1000'; ds.WindowCenter = '1500'; ds.WindowWidth = '2000'
px = (np.arange(ds.Rows * ds.Columns, dtype=np.uint32) * 3413 % 4096).astype('<u2')
ds.PixelData = px.tobytes()
ds.save_as(sys.argv[1], write_like_original=False)
)";
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before python opens it.
    std::ofstream(folder.path() / "make.py") << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + (folder.path() / "make.py").string() + "' '" + file.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system(("dcm2pnm +Wi 1 '" + file.string() + "' '" + out.string() + "' >/dev/null 2>&1").c_str()), 0);

    Ko::Path path;
    ASSERT_EQ(Ko_CreatePath(file.c_str(), path.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    ASSERT_EQ(Ko_ReadDicomFile(path.Get(), dataset.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::IElement> pixelData;
    ASSERT_EQ(dataset->Find(0x7FE00010u, pixelData.ReleaseAndGetAddressOf()), S_OK);
    // The reader keeps pixel data as its bytes (one piece for native data).
    const uint8_t* bytes = nullptr;
    UINT length = 0;
    if (pixelData->GetValueKind() == Ko::Dicom::ValueKind::Fragments)
        ASSERT_EQ(pixelData->GetFragment(0, &bytes, &length), S_OK);
    else
        ASSERT_EQ(pixelData->GetBytes(&bytes, &length), S_OK);
    // Must hold before the memcpy below, which copies this many bytes into a buffer allocated for
    // W x H 16-bit samples.
    ASSERT_EQ(length, UINT{W * H * 2});
    ko::pixel_buffer stored;
    stored.Allocate(W, H, Ko::Gray16);
    std::memcpy(stored.pixels, bytes, length);
    ko::pixel_buffer frame = ko::codec::convert_pixels(Ko::Gray32Float, stored);
    // The frame reaches the chain normalised to P-Min .. P-Max.
    const float pMin = 0.0f, pMax = 4095.0f;
    // Moves samples from a 65535 full scale to a 4095 one: 1364 / 65535 becomes 1364 / 4095, about
    // 0.333.
    ko::effects::Rescale(frame, 65535.0f / (pMax - pMin), -pMin / (pMax - pMin));
    Ko::Bitmap bitmap;
    Ko_CreateBitmapFromMemory(W, H, Ko::Gray32Float, 96, 96, frame.pixels, frame.GetByteLength(),
                              bitmap.ReleaseAndGetAddressOf());

    KoString* name = nullptr;
    Ko_CreateString("Display", 7, &name);
    Ko::EffectPipeline pipeline;
    *pipeline.ReleaseAndGetAddressOf() = Vu::Pipeline::Create(name);
    Ko_FreeString(name);
    auto* set = static_cast<Vu::Pipeline*>(pipeline.Get())->Parameters();
    // The pipeline gets the same range that normalised the frame; a different pair here would
    // shift every rescaled value.
    set->Metadata().Set("P-Min", Vu::NumberVariant(Ko::VariantTypeFloat32, pMin));
    set->Metadata().Set("P-Max", Vu::NumberVariant(Ko::VariantTypeFloat32, pMax));
    const auto rescale = Vu::Effects::CreateRescale(slope, intercept);
    const auto window = Vu::Effects::CreateWindow(centre, width, pMin, pMax);
    // Rescale goes in first because the window centre and width are in rescaled units, not stored
    // ones.
    ASSERT_EQ(pipeline.Add(static_cast<Ko::IBitmapEffect*>(rescale.Get())), S_OK);
    ASSERT_EQ(pipeline.Add(static_cast<Ko::IBitmapEffect*>(window.Get())), S_OK);
    // The lambda runs only when the assertion fails, so the error object is fetched right after
    // the failing Apply.
    ASSERT_EQ(pipeline.Apply(bitmap.Get()), S_OK) << [] {
        Ko::Handle<Ko::IError> error;
        Ko_GetError(error.ReleaseAndGetAddressOf());
        KoString* message = nullptr;
        if (!!error)
            error->GetMessage(&message);
        std::string text = message ? std::string(message->data, message->length) : "";
        Ko_FreeString(message);
        return text;
    }();
    Ko::Bitmap grey = bitmap.Convert(Ko::Gray8);
    ASSERT_FALSE(!grey);

    // The PGM dcm2pnm wrote: a text header, then the samples.
    std::ifstream pgm(out, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    pgm >> magic >> w >> h >> maxval;
    // Skips the single whitespace byte after the maximum value; without it each sample would be
    // compared with its neighbour.
    pgm.get();
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    std::vector<uint8_t> theirs(W * H);
    pgm.read(reinterpret_cast<char*>(theirs.data()), W * H);
    int worst = 0;
    // Both bytes are widened to int first, so the difference can be negative before abs.
    for (int i = 0; i < W * H; ++i)
        worst = std::max(worst, std::abs(int{grey.GetPixels()[i]} - int{theirs[i]}));
    EXPECT_LE(worst, 1);
}

}  // namespace display_chain_test
