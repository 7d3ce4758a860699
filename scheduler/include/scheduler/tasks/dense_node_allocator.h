#pragma once
// An allocator for the nodes of a large map that the loop walks on every
// pass: single nodes come from chunks of side-by-side blocks, so a walk in
// key order reads neighbouring memory instead of following pointers all over
// the heap. Blocks go back to a free list, never to the system; requests of
// more than one element go to the usual allocator. Sanitized builds use the
// usual allocator throughout, so that a stale node is still caught there.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_DENSE_NODES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_DENSE_NODES 0
#endif
#endif
#ifndef VESK_DENSE_NODES
#define VESK_DENSE_NODES 1
#endif

namespace sched {

// Blocks of one size and alignment, handed out and taken back under a lock.
class BlockPool {
  public:
    BlockPool(std::size_t blockBytes, std::size_t alignment);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Take();
    void Give(void* block) noexcept;

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    void AddChunk();

    std::size_t m_blockBytes;
    std::size_t m_alignment;
    std::mutex m_mutex;
    FreeBlock* m_free = nullptr;
    std::vector<void*> m_chunks;
};

template <typename T>
class DenseNodeAllocator {
  public:
    using value_type = T;

    DenseNodeAllocator() noexcept = default;
    template <typename U>
    DenseNodeAllocator(const DenseNodeAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        if (!VESK_DENSE_NODES || count != 1) return std::allocator<T>().allocate(count);
        return static_cast<T*>(Pool().Take());
    }
    void deallocate(T* pointer, std::size_t count) noexcept {
        if (!VESK_DENSE_NODES || count != 1) {
            std::allocator<T>().deallocate(pointer, count);
            return;
        }
        Pool().Give(pointer);
    }

    template <typename U>
    bool operator==(const DenseNodeAllocator<U>& /*other*/) const noexcept {
        return true;
    }

  private:
    static BlockPool& Pool() {
        // Never destroyed: a map that outlives static destruction may still
        // give its nodes back.
        static BlockPool* pool = new BlockPool(sizeof(T), alignof(T));
        return *pool;
    }
};

}  // namespace sched
