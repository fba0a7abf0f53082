// An image that counts its deletions, for checking who owns the images a
// control is given.
#pragma once

#include "imaging/image.h"

namespace qm::test {

class CountedImage : public COIPImage {
public:
    inline static int deleted = 0;
    ~CountedImage() override { ++deleted; }
};

}  // namespace qm::test
