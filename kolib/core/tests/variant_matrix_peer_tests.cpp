// The integer targets of the conversion matrix against an independent
// python3 model of the same rules (variant_integer_matrix.py).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace variant_matrix_peer_tests {

// Reads the union member that is as wide as the type, so bytes above that width never enter the
// comparison: an Int8 of -1 gives 0xFF, not a sign-extended 64-bit value. A type without a case of
// its own is read as all eight bytes.
uint64_t StoredBits(const Ko::Variant& v)
{
    switch (v.type) {
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8:
        return v.value.uint8;
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16:
        return v.value.uint16;
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt32:
        return v.value.uint32;
    default:
        return v.value.uint64;
    }
}

// Gives an empty string both when the pipe cannot be opened and when the script ends with a
// non-zero status, so the partial output of a failed run is never taken for the model.
std::string RunModel()
{
    const std::string command = std::string("python3 ") + QM_SOURCE_DIR + "/kolib/core/tests/variant_integer_matrix.py";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    char chunk[4096];
    std::size_t read;
    while ((read = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, read);
    return pclose(pipe) == 0 ? output : std::string();
}

TEST(VariantMatrixPeer, IntegerTargetsAgreeWithTheModel)
{
    const std::string model = RunModel();
    ASSERT_FALSE(model.empty()) << "the python3 model did not run";
    std::istringstream lines(model);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        UINT sourceType = 0;
        UINT target = 0;
        HRESULT expected = 0;
        std::string sourceBits;
        std::string storedBits;
        // Both bit fields are read as text because they are hexadecimal, and because the last one
        // may be a * instead of a number.
        fields >> sourceType >> sourceBits >> target >> expected >> storedBits;
        ASSERT_FALSE(fields.fail()) << line;
        Ko::Variant source;
        source.type = sourceType;
        const uint64_t raw = std::strtoull(sourceBits.c_str(), nullptr, 16);
        if (sourceType == Ko::VariantTypeFloat32) {
            // The low 32 bits are copied as a pattern. A numeric conversion would turn 0x3F800000
            // into 1065353216.0 where 1.0 is meant.
            const auto single = static_cast<uint32_t>(raw);
            std::memcpy(&source.value.float32, &single, sizeof single);
        } else if (sourceType == Ko::VariantTypeBool) {
            source.value.boolean = static_cast<INT>(raw);
        } else {
            source.value.uint64 = raw;
        }
        Ko::Variant converted;
        ASSERT_EQ(Ko_ConvertVariant(&converted, &source, target), expected) << line;
        // The type has to be the target even on lines whose expected result is a failure.
        ASSERT_EQ(converted.type, target) << line;
        if (storedBits != "*") {
            ASSERT_EQ(StoredBits(converted), std::strtoull(storedBits.c_str(), nullptr, 16)) << line;
        }
        ++checked;
    }
    // Catches a model that ends normally but prints too little, which would otherwise pass with
    // few or no lines compared.
    EXPECT_GT(checked, 1000);
}

}  // namespace variant_matrix_peer_tests
