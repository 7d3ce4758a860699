#include "scheduler/tasks/dense_node_allocator.h"

#include <algorithm>
#include <new>

namespace sched {

namespace {

// Blocks per chunk: a chunk of task-map nodes fills a few pages.
constexpr std::size_t kBlocksPerChunk = 1024;

}  // namespace

BlockPool::BlockPool(std::size_t blockBytes, std::size_t alignment)
    : m_blockBytes(std::max(blockBytes, sizeof(FreeBlock))),
      m_alignment(std::max(alignment, alignof(FreeBlock))) {
    m_blockBytes = (m_blockBytes + m_alignment - 1) / m_alignment * m_alignment;
}

BlockPool::~BlockPool() {
    for (void* chunk : m_chunks) ::operator delete (chunk, std::align_val_t{m_alignment});
}

void BlockPool::AddChunk() {
    m_chunks.reserve(m_chunks.size() + 1);
    auto* chunk = static_cast<std::byte*>(
        ::operator new (m_blockBytes* kBlocksPerChunk, std::align_val_t{m_alignment}));
    m_chunks.push_back(chunk);
    // Linked from the end so that the chunk is handed out front to back.
    for (std::size_t i = kBlocksPerChunk; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * m_blockBytes);
        block->next = m_free;
        m_free = block;
    }
}

void* BlockPool::Take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_free == nullptr) AddChunk();
    FreeBlock* block = m_free;
    m_free = block->next;
    return block;
}

void BlockPool::Give(void* block) noexcept {
    if (block == nullptr) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = m_free;
    m_free = freed;
}

}  // namespace sched
