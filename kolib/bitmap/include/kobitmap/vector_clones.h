// Whole-image pixel loops are built twice, for AVX2 and for any x86-64, and
// the loader picks one: their per-sample arithmetic vectorises well only
// with AVX2's wide integer multiplies and shuffles. g++ clones templates;
// clang (the fuzz build) cannot, and builds the plain form only; nor does
// the thread sanitizer's build, whose instrumented resolvers would run
// before the sanitizer is set up, while the loader binds them.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define KO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KO_VECTOR_CLONES
#endif
