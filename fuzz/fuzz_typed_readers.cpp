// libFuzzer target for the typed readers of the buffered file and the memory file.
//
// Input: byte 0 picks the buffered file's buffer size, byte 1 the number n of
// operations (at most 48), the next n bytes the operations; the rest is the
// file's contents. The operations run on a buffered file over those contents
// and, where the memory file has the same reader, on a memory file over the
// same bytes: both must give the same results and stay at the same position.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_scratch_file.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/memory_file.h"

namespace {

const char* ScratchPath()
{
    return qm::fuzz::ScratchPath("qm-fuzz-typed");
}

using qm::fuzz::Require;

template <class T>
void Same(COSPBufferedFile& file, COSPMemoryFile& memory)
{
    T a{};
    T b{};
    const BOOL ra = file.Read(a);
    const BOOL rb = memory.Read(b);
    Require(ra == rb);
    if (ra)
        Require(std::memcmp(&a, &b, sizeof(T)) == 0);
}

void SameString(COSPBufferedFile& file, COSPMemoryFile& memory)
{
    CString a;
    CString b;
    Require(file.ReadString(a) == memory.ReadString(b));
    Require(a == b);
}

void SameHeader(COSPBufferedFile& file, COSPMemoryFile& memory, BYTE op)
{
    DWORD firstA = 0;
    DWORD firstB = 0;
    LONG versionA = 0;
    LONG versionB = 0;
    OSPLastError.Empty();
    const BOOL ra = file.CheckFileHeaderEx(0x01020304, 0x05060708, op & 3, firstA, versionA);
    const CString messageA = OSPLastError;
    OSPLastError.Empty();
    const BOOL rb = memory.CheckFileHeaderEx(0x01020304, 0x05060708, op & 3, firstB, versionB);
    Require(ra == rb && firstA == firstB && messageA == OSPLastError);
    if (ra)
        Require(versionA == versionB);
}

void SameSizedBlock(COSPBufferedFile& file, COSPMemoryFile& memory, int size)
{
    std::unique_ptr<BYTE[]> a(new BYTE[size + 1]());
    std::unique_ptr<BYTE[]> b(new BYTE[size + 1]());
    Require(file.ReadSizedBlock(a.get(), size) == memory.ReadSizedBlock(b.get(), size));
    Require(std::memcmp(a.get(), b.get(), static_cast<size_t>(size)) == 0);
}

// Readers only the buffered file has; the memory file follows its position.
void BufferedOnly(COSPBufferedFile& file, BYTE op)
{
    switch (op % 12) {
    case 0: {
        bool value = false;
        file.Read(value);
        break;
    }
    case 1: {
        std::u16string text;
        file.ReadWideString(text);
        break;
    }
    case 2:
        delete[] file.ReadWideStringAlloc();
        break;
    case 3:
        delete[] file.ReadStringAlloc();
        break;
    case 4: {
        CStringArray array;
        file.ReadStringArray(array);
        break;
    }
    case 5: {
        CArray<CPoint, const CPoint&> array;
        file.ReadPointArray(array);
        break;
    }
    case 6: {
        DWORD size = 0;
        BYTE* blob = file.ReadBlob(size);
        Require((blob == nullptr) == (size == 0));
        delete[] blob;
        break;
    }
    case 7: {
        int count = 0;
        if (file.Read(count))
            delete[] file.ReadAlloc(count);
        break;
    }
    case 8:
        file.VerifyBytes("\x01\x02\x03", 3);
        break;
    case 9: {
        int count = 0;
        BYTE* data = file.GetBufferedData(count);
        Require((data == nullptr) == (count == 0));
        if (data) {
            volatile BYTE last = data[count - 1];  // the whole reported span must be readable
            (void)last;
        }
        break;
    }
    case 10: {
        char buffer[16];
        file.ReadDirect(buffer, op % 16);
        break;
    }
    default:
        file.IsEOF();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int kBufferSizes[] = {0, 1, 3, 64, 51200};
    const int bufferSize = kBufferSizes[data[0] % 5];
    const size_t opCount = std::min<size_t>(data[1] % 49, size - 2);
    const uint8_t* ops = data + 2;
    const uint8_t* contents = ops + opCount;
    const size_t contentSize = size - 2 - opCount;

    qm::fuzz::WriteScratch(ScratchPath(), contents, contentSize);

    COSPBufferedFile file(bufferSize);
    Require(file.OpenRead(ScratchPath(), _SH_DENYNO));
    COSPMemoryFile memory;
    memory.Attach(const_cast<BYTE*>(contents), static_cast<unsigned int>(contentSize), FALSE);

    for (size_t i = 0; i < opCount; ++i) {
        const BYTE op = ops[i];
        switch (op % 20) {
        case 0: Same<POINT>(file, memory); break;
        case 1: Same<SIZE>(file, memory); break;
        case 2: Same<RECT>(file, memory); break;
        case 3: Same<float>(file, memory); break;
        case 4: Same<double>(file, memory); break;
        case 5: Same<LONGLONG>(file, memory); break;
        case 6: Same<ULONGLONG>(file, memory); break;
        case 7: Same<int>(file, memory); break;
        case 8: Same<unsigned int>(file, memory); break;
        case 9: Same<short>(file, memory); break;
        case 10: Same<unsigned short>(file, memory); break;
        case 11: Same<char>(file, memory); break;
        case 12: Same<unsigned char>(file, memory); break;
        case 13: SameString(file, memory); break;
        case 14: SameHeader(file, memory, op); break;
        case 15: SameSizedBlock(file, memory, op / 20); break;
        case 16: {
            const int target = op / 20;
            const int landed = file.Seek(target);
            Require(landed == target);  // a regular file may be positioned beyond its end
            memory.Seek(target);
            break;
        }
        case 17:
            Require(file.Skip(op / 20) >= 0);
            break;
        default:
            BufferedOnly(file, op);
            break;
        }
        // Both files must agree on where the next byte comes from.
        const int position = file.GetPosition();
        Require(position >= 0);
        if (op % 20 > 15) {
            memory.Seek(position);
            continue;
        }
        Require(memory.GetPosition() == std::min<int>(position, static_cast<int>(contentSize)));
    }
    Require(file.Close());
    return 0;
}
