// The per-call arena: every token stream and syntax node of one attribute
// call lives in it, and all of them are released at once when the call
// ends, without a destructor per object.
//
// Objects placed in the arena must be trivially destructible; `make`
// checks it. An arena is installed for the current thread with ArenaScope;
// code that allocates takes `Arena::current()`, so token streams and nodes
// need not carry an allocator. A thread with no arena installed (the
// command-line tool, the unit tests) allocates from a fallback arena of its
// own that lives as long as the thread.
//
// Memory is taken in chunks that double in size up to 1 MiB. A released
// arena hands its chunks to a pool of its thread (a few MiB at most), from
// which the next call's arena takes them: rustc calls the attribute many
// times on one thread, and reused chunks spare each call the page faults
// of fresh memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace kestrel {

class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `size` bytes aligned to `align` (a power of two, at most 16).
  void* allocate(size_t size, size_t align) {
    uintptr_t p = (reinterpret_cast<uintptr_t>(pos_) + (align - 1)) & ~uintptr_t(align - 1);
    if (p + size > reinterpret_cast<uintptr_t>(end_) || pos_ == nullptr) return grow(size, align);
    pos_ = reinterpret_cast<char*>(p + size);
    return reinterpret_cast<void*>(p);
  }

  // Grows the block of `old_size` bytes at `p` to `new_size` bytes where it
  // stands, when it is the last block handed out and its chunk has room.
  bool extend(const void* p, size_t old_size, size_t new_size) {
    if (static_cast<const char*>(p) + old_size != pos_ || new_size - old_size > size_t(end_ - pos_))
      return false;
    pos_ += new_size - old_size;
    return true;
  }

  // A T built from `args`, released with the arena.
  template <class T, class... A>
  T* make(A&&... args) {
    static_assert(std::is_trivially_destructible<T>::value,
                  "objects in the arena are never destroyed");
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(args)...);
  }

  // Room for `n` objects of type T, not constructed.
  template <class T>
  T* allocate_array(size_t n) {
    static_assert(std::is_trivially_destructible<T>::value,
                  "objects in the arena are never destroyed");
    return static_cast<T*>(allocate(sizeof(T) * n, alignof(T)));
  }

  // Bytes handed out so far, alignment padding included.
  size_t bytes_used() const { return used_ + static_cast<size_t>(pos_ - chunk_start_); }

  // The arena of this thread: the innermost ArenaScope's, or the thread's
  // fallback arena.
  static Arena& current();

  // The header of each block of memory: the chunk before it, in an arena
  // or in the thread's pool, and its size.
  struct Chunk {
    Chunk* prev;
    size_t size;  // bytes, this header included
  };

 private:
  void* grow(size_t size, size_t align);

  char* pos_ = nullptr;
  char* end_ = nullptr;
  char* chunk_start_ = nullptr;
  Chunk* last_ = nullptr;
  size_t used_ = 0;            // bytes handed out from chunks before the last
  size_t next_chunk_ = 16384;  // the size of the next chunk, doubling up to a limit
};

// Makes `arena` the current thread's arena for the scope's lifetime.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena);
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* previous_;
};

}  // namespace kestrel
