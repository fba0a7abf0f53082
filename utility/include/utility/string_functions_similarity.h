// Similarity of two texts: matching positions and the best overlap.
#pragma once

#include "platform/win_types.h"

// Positions 0 .. shorter length - 1 at which both texts hold the same
// character; 0 when either is null.
UINT OSPCountMatchingPositions(const char* textA, const char* textB, BOOL caseSensitive);

// The shorter text laid over the longer at each start 0 .. longer length - 2;
// the highest OSPCountMatchingPositions found. 0 when either is null or empty.
UINT OSPBestOverlapScore(const char* textA, const char* textB, BOOL caseSensitive);

// 2 * OSPBestOverlapScore / (length A + length B); 0 when either is null.
// Two empty texts are identical: 1.
float OSPTextSimilarity(const char* textA, const char* textB, BOOL caseSensitive);
