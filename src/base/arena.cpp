#include "base/arena.hpp"

#include <cstdlib>

namespace kestrel {

namespace arena_detail {
namespace {

thread_local Arena* installed = nullptr;

// A chunk never grows past this, so a large call wastes at most this much
// at the end of its last chunk; a larger request gets a chunk of its own.
constexpr size_t kMaxChunk = size_t(1) << 20;

// The most a thread's pool keeps for reuse. Under AddressSanitizer it keeps
// nothing, so that a token or node used after its call's arena is gone
// reads freed memory and is reported, instead of reading a reused chunk.
#if defined(__SANITIZE_ADDRESS__)
#define KESTREL_ARENA_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_ARENA_POOL 0
#endif
#endif
#ifndef KESTREL_ARENA_POOL
#define KESTREL_ARENA_POOL 1
#endif
constexpr size_t kPoolBytes = KESTREL_ARENA_POOL ? size_t(8) << 20 : 0;

// Chunks released by the arenas of this thread, kept for the next ones.
struct ChunkPool {
  Arena::Chunk* first = nullptr;
  size_t bytes = 0;

  ~ChunkPool() {
    while (first) {
      Arena::Chunk* prev = first->prev;
      std::free(first);
      first = prev;
    }
  }

  // Keeps `c`, or frees it when the pool is full.
  void give(Arena::Chunk* c) {
    if (bytes + c->size > kPoolBytes) {
      std::free(c);
      return;
    }
    c->prev = first;
    first = c;
    bytes += c->size;
  }

  // The first kept chunk of at least `size` bytes, or null.
  Arena::Chunk* take(size_t size) {
    for (Arena::Chunk** link = &first; *link; link = &(*link)->prev) {
      Arena::Chunk* c = *link;
      if (c->size >= size) {
        *link = c->prev;
        bytes -= c->size;
        return c;
      }
    }
    return nullptr;
  }
};

thread_local ChunkPool pool;

}  // namespace
}  // namespace arena_detail

Arena::~Arena() {
  Chunk* c = last_;
  while (c) {
    Chunk* prev = c->prev;
    arena_detail::pool.give(c);
    c = prev;
  }
}

void* Arena::grow(size_t size, size_t align) {
  const size_t header = (sizeof(Chunk) + 15) & ~size_t(15);
  size_t room = next_chunk_;
  if (room < size + align + header) room = size + align + header;
  Chunk* c = arena_detail::pool.take(room);
  if (c) {
    room = c->size;
  } else {
    c = static_cast<Chunk*>(std::malloc(room));
    if (!c) throw std::bad_alloc();
    c->size = room;
  }
  if (next_chunk_ < arena_detail::kMaxChunk) next_chunk_ *= 2;
  used_ = bytes_used();
  c->prev = last_;
  last_ = c;
  chunk_start_ = reinterpret_cast<char*>(c) + header;
  pos_ = chunk_start_;
  end_ = reinterpret_cast<char*>(c) + room;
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
