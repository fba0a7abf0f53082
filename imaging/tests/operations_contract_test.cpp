// The conventions every operation shares, as one table: refusals, progress,
// Esc, the source left alone, and random small inputs.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "operation_table.h"
#include "test_images.h"

namespace operations_contract_test {

using namespace oip_test;

// Drives the operation table through four checks: bad sources, progress with an untouched source,
// cancelling by Esc, and small random inputs. Source makes a noise picture of the wanted depth,
// and Accepts says whether an entry should take it or answer null. Progress values gather in the
// shared list behind Reported(), so a test that reads them must not inherit those of the run
// before. Results are owned by unique_ptr, also where nothing is asserted about them.
std::unique_ptr<COIPImage> Source(DWORD bits, DWORD width = 67, DWORD height = 13, unsigned seed = 3)
{
    return NoiseImage(width, height, bits, seed);
}

// Any depth other than 1 and 8 falls to the colour flag, so callers should pass only 1, 8 or 24.
bool Accepts(const Operation& op, DWORD bits)
{
    return bits == 1 ? op.oneBit : (bits == 8 ? op.grey : op.colour);
}

TEST(OperationsContractTest, NullOrInvalidSourcesGiveNullWithoutProgress)
{
    // Create is never called on this picture, so it stands for a source without pixels.
    COIPImage empty;
    for (const Operation& op : AllOperations()) {
        Reported().clear();
        EXPECT_EQ(op.run(nullptr, Record), nullptr) << op.name;
        EXPECT_EQ(op.run(&empty, Record), nullptr) << op.name;
        EXPECT_TRUE(Reported().empty()) << op.name;
    }
}

TEST(OperationsContractTest, ProgressRisesStaysBelowOneAndTheSourceIsUntouched)
{
    for (const Operation& op : AllOperations())
        for (DWORD bits : {1u, 8u, 24u}) {
            auto source = Source(bits);
            // Copied before the run, since a change made by the operation could not be noticed
            // afterwards.
            std::unique_ptr<COIPImage> before(source->Clone(TRUE));
            Reported().clear();
            std::unique_ptr<COIPImage> result(op.run(source.get(), Record));
            // Checked ahead of the refusal branch, so a refused depth must leave the source alone
            // as well.
            EXPECT_TRUE(SamePicture(*source, *before)) << op.name << " " << bits;
            if (!Accepts(op, bits)) {
                EXPECT_EQ(result, nullptr) << op.name << " refuses " << bits << " bits";
                continue;
            }
            ASSERT_TRUE(result) << op.name << " " << bits;
            EXPECT_TRUE(result->IsValid());
            // Gamma leaves 1-bit pictures alone: a copy and no rows.
            if (std::string(op.name) == "gamma" && bits == 1) {
                EXPECT_TRUE(SamePicture(*result, *source));
                continue;
            }
            ASSERT_FALSE(Reported().empty()) << op.name << " " << bits;
            // Several passes may each run from 0; within a pass it rises.
            for (size_t i = 0; i < Reported().size(); ++i) {
                EXPECT_GE(Reported()[i], 0.0) << op.name;
                EXPECT_LE(Reported()[i], 1.0) << op.name;
                // A report of 0 counts as the start of a new pass: 0, 0.5, 0, 0.5 is accepted,
                // while 0, 0.5, 0.4 fails.
                if (i > 0 && Reported()[i] != 0) {
                    EXPECT_GE(Reported()[i], Reported()[i - 1]) << op.name << " " << bits << " at " << i;
                }
            }
            // Stricter than the loop above, which lets an earlier report be exactly 1.
            EXPECT_LT(Reported().back(), 1.0) << op.name << " " << bits;
        }
}

TEST(OperationsContractTest, EscDuringARowGivesNullAndTheNextRunStartsClear)
{
    EscapeInjector escape;
    for (const Operation& op : AllOperations())
        for (DWORD bits : {1u, 8u, 24u}) {
            if (!Accepts(op, bits))
                continue;
            auto source = Source(bits);
            std::unique_ptr<COIPImage> before(source->Clone(TRUE));
            // Armed again for each run, so that every operation and depth meets its own key press.
            escape.Arm(2);
            std::unique_ptr<COIPImage> result(op.run(source.get(), EscapeInjector::Callback));
            // Operations with fewer reports than three finish before the key is seen.
            if (Reported().size() > 3) {
                EXPECT_EQ(result, nullptr) << op.name << " " << bits;
            }
            EXPECT_TRUE(SamePicture(*source, *before)) << op.name;
            // Delivers events still queued from the injected key, which could otherwise reach the
            // next run and cancel it too.
            QCoreApplication::processEvents();
            // Must succeed although the run before it was cancelled: the cancelled state may not
            // outlast its own operation.
            std::unique_ptr<COIPImage> again(op.run(source.get(), nullptr));
            EXPECT_TRUE(again) << op.name << " " << bits << " after Esc";
        }
}

// Random small pictures and parameters: run under the address sanitizer by
// scripts/asan, they must never read or write outside the pixels.
TEST(OperationsContractTest, RandomSmallInputsStayInsideTheirPixels)
{
    // The fixed seed repeats the same number sequence in each run, so a failure can be reproduced.
    std::mt19937 random(17);
    for (int round = 0; round < 40; ++round) {
        // Sides run from 1 to 9, so single pixels, rows and columns occur but an empty picture
        // does not.
        const DWORD width = 1 + random() % 9;
        const DWORD height = 1 + random() % 9;
        const DWORD bits = (DWORD[]){1, 8, 24}[random() % 3];
        auto source = Source(bits, width, height, unsigned(round));
        for (const Operation& op : AllOperations())
            std::unique_ptr<COIPImage>(op.run(source.get(), nullptr));
        // Factors run from 0.05 to 4.04; the small ones would shrink these pictures to less than
        // one pixel.
        const double factor = 0.05 + (random() % 400) / 100.0;
        std::unique_ptr<COIPImage>(OIPResize(source.get(), factor, kOIPNoColor, nullptr));
        // Angles run from -360 to 359. C++ leaves the order in which arguments are evaluated open,
        // so another compiler may hand the same draws to different parameters.
        std::unique_ptr<COIPImage>(OIPRotateCustom(source.get(), double(random() % 720) - 360, random() % 2,
                                                   random() % 2, random() % 2, random() % 2 ? RGB(1, 2, 3) : kOIPNoColor,
                                                   random() % 2, nullptr));
        // Corners run from -5 to 14, so they may lie outside the picture or come in swapped order.
        // A null result is fine here.
        std::unique_ptr<COIPImage>(OIPCrop(source.get(), int(random() % 20) - 5, int(random() % 20) - 5,
                                           int(random() % 20) - 5, int(random() % 20) - 5, nullptr));
        std::unique_ptr<COIPImage>(OIPExtendCanvas(source.get(), int(random() % 9) - 4, int(random() % 9) - 4,
                                                   int(random() % 9) - 4, int(random() % 9) - 4, RGB(9, 9, 9),
                                                   kOIPNoColor, nullptr));
        COIPKernel kernel;
        // Sizes 0 to 7 include zero, even sizes, and kernels larger than the picture itself.
        kernel.SetGaussian(random() % 8, random() % 8);
        std::unique_ptr<COIPImage>(OIPConvolve(source.get(), &kernel, nullptr));
        std::unique_ptr<COIPImage>(OIPMedian(source.get(), &kernel, nullptr));
        std::unique_ptr<COIPImage>(OIPDespeckle(source.get(), &kernel, nullptr));
    }
}

}  // namespace operations_contract_test
