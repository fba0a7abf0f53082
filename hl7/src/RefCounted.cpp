#include "RefCounted.h"

#include <memory_resource>

namespace Orvane::Io {

namespace {

// Created on first use and never destroyed: objects may outlive static teardown.
std::pmr::memory_resource& PrivateHeap() {
    static auto* heap = new std::pmr::synchronized_pool_resource();
    return *heap;
}

}  // namespace

void* RefCounted::operator new(std::size_t size) { return PrivateHeap().allocate(size, alignof(std::max_align_t)); }

void RefCounted::operator delete(void* memory, std::size_t size) {
    if (memory != nullptr) PrivateHeap().deallocate(memory, size, alignof(std::max_align_t));
}

}  // namespace Orvane::Io
