// Work items on the process's thread pool.
#pragma once

#include <cstdint>

#include "Ko/Sync.h"
#include "Ko/ThreadContext.h"

namespace Ko {

// Runs on a pool thread with the work's context (which answers
// ICancellationToken with the token queued with the work) and its argument.
using WorkCallback = void (*)(IThreadContext* context, uintptr_t argument);

}  // namespace Ko

// Queues one call of callback(context, argument) on the pool and returns at
// once; the token (optional) is held until the callback has returned.
// Exceptions escaping the callback are dropped.
KO_API HRESULT Ko_QueueWork(Ko::WorkCallback callback, uintptr_t argument, Ko::ICancellationToken* token);
