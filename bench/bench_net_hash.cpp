// SHA-256 of 1 GiB in 1 MiB pieces: Ko_CreateHash against OpenSSL's EVP in
// the same process (the same bytes, the same piece size).
//
//   bench_net_hash [MiB]
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Ko/Crypto.h"
#include "bench_peak_memory.h"

// Hashes one 1 MiB piece over and over through each library, so the loop count is the size in MiB
// and no large input has to be held. Both timings include creating the hash state, and both stop
// once the digest is ready. The two digests must agree before any figure is printed; a mismatch
// returns 1.
int main(int argc, char** argv)
{
    const long mebibytes = argc > 1 ? std::atol(argv[1]) : 1024;
    std::vector<unsigned char> piece(1 << 20);
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<unsigned char>(i * 31 + 7);

    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    Ko::Crypto::IHash* hash = nullptr;
    // The algorithm number has to select SHA-256, because the result is compared with the 32 bytes
    // from EVP_sha256.
    if (FAILED(Ko_CreateHash(5, &hash)))
        return 1;
    for (long i = 0; i < mebibytes; ++i)
        hash->Update(piece.data(), static_cast<UINT>(piece.size()));
    Ko::IBuffer* digest = nullptr;
    hash->Finish(&digest);
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();
    // Copies the digest out while the buffer is still held; its data pointer must not be used
    // after Release.
    std::vector<unsigned char> ourDigest(digest->GetData(), digest->GetData() + digest->GetSize());
    digest->Release();
    hash->Release();

    start = Clock::now();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    for (long i = 0; i < mebibytes; ++i)
        EVP_DigestUpdate(context, piece.data(), piece.size());
    unsigned char peerDigest[32];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, peerDigest, &length);
    EVP_MD_CTX_free(context);
    const double peer = std::chrono::duration<double>(Clock::now() - start).count();

    if (ourDigest.size() != 32 || std::memcmp(ourDigest.data(), peerDigest, 32) != 0) {
        std::printf("digests differ\n");
        return 1;
    }
    std::printf("SHA-256 of %ld MiB: ours %.3f s (%.0f MiB/s), OpenSSL EVP %.3f s (%.0f MiB/s), ratio %.3f\n", mebibytes,
                ours, mebibytes / ours, peer, mebibytes / peer, ours / peer);
    PrintPeakMemory();
    return 0;
}
