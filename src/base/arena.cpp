#include "base/arena.hpp"

#include <cstdlib>

namespace kestrel {

namespace arena_detail {
namespace {

thread_local Arena* installed = nullptr;

// A chunk never grows past this, so a large call wastes at most this much
// at the end of its last chunk; a larger request gets a chunk of its own.
constexpr size_t kMaxChunk = size_t(1) << 20;

}  // namespace
}  // namespace arena_detail

Arena::~Arena() {
  Chunk* c = last_;
  while (c) {
    Chunk* prev = c->prev;
    std::free(c);
    c = prev;
  }
}

void* Arena::grow(size_t size, size_t align) {
  const size_t header = (sizeof(Chunk) + 15) & ~size_t(15);
  size_t room = next_chunk_;
  if (room < size + align + header) room = size + align + header;
  void* block = std::malloc(room);
  if (!block) throw std::bad_alloc();
  if (next_chunk_ < arena_detail::kMaxChunk) next_chunk_ *= 2;
  used_ = bytes_used();
  Chunk* c = static_cast<Chunk*>(block);
  c->prev = last_;
  last_ = c;
  chunk_start_ = static_cast<char*>(block) + header;
  pos_ = chunk_start_;
  end_ = static_cast<char*>(block) + room;
  return allocate(size, align);
}

Arena& Arena::current() {
  if (arena_detail::installed) return *arena_detail::installed;
  thread_local Arena fallback;
  return fallback;
}

ArenaScope::ArenaScope(Arena& arena) : previous_(arena_detail::installed) {
  arena_detail::installed = &arena;
}

ArenaScope::~ArenaScope() { arena_detail::installed = previous_; }

}  // namespace kestrel
