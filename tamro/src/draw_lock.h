// DrawLock: the lock that keeps an editor's drawing whole. The read loop
// holds it while it handles a key, Print and PrintAbove take it to write.
//
// Recursive, so a key function may Print or read a line of its own. Unlike
// a mutex it can be given back by its owner when the code that held it was
// left without unlocking (a siglongjmp out of a key function), and a child
// forked while it was held owns it in the child: the owner is told by an
// address in the thread's own storage, which a forked child's thread keeps.
//
// Threads that must not wait for it (Print and PrintAbove from another
// thread) leave their work with the editor and try_lock: whoever lets go of
// it last runs the release hook first, while it still holds it, and takes it
// again when more was left meanwhile (the hook's `waiting`), so nothing left
// is forgotten.
//
// A thread that finds it held yields, then sleeps a little, and tries again:
// it is held only while a key is handled or text is written. It does not use
// an atomic wait: where the standard library has no native wait, as with
// MinGW's, a wake-up can be lost and the waiter never return.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace tamro::detail {

class DrawLock {
 public:
  // What the last unlock runs while it still holds the lock, and whether
  // something was left since (then it takes the lock again to run it).
  struct Release {
    void (*run)(void*) = nullptr;
    bool (*waiting)(void*) = nullptr;
    void* context = nullptr;
  };

  DrawLock() = default;
  explicit DrawLock(Release release) : release_(release) {}

  void lock() {
    const void* me = self();
    if (owner_.load(std::memory_order_acquire) == me) {
      ++depth_;
      return;
    }
    const void* expected = nullptr;
    for (int tries = 0;
         !owner_.compare_exchange_weak(expected, me, std::memory_order_acquire, std::memory_order_relaxed); ++tries) {
      expected = nullptr;
      if (tries < 64) {
        std::this_thread::yield();
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(tries < 1024 ? 50 : 500));
      }
    }
    depth_ = 1;
  }

  // Takes it when it is free or already the caller's; never waits.
  bool try_lock() {
    const void* me = self();
    if (owner_.load(std::memory_order_acquire) == me) {
      ++depth_;
      return true;
    }
    const void* expected = nullptr;
    if (!owner_.compare_exchange_strong(expected, me, std::memory_order_acquire, std::memory_order_relaxed)) {
      return false;
    }
    depth_ = 1;
    return true;
  }

  void unlock() {
    if (depth_ > 1) {
      --depth_;
      return;
    }
    letGo();
  }

  // How many times the calling thread holds it (0 when it does not).
  int depth() const { return owner_.load(std::memory_order_acquire) == self() ? depth_ : 0; }

  // Sets the calling thread's hold back to `depth` times (0 lets go): for a
  // caller whose code left the lock held when it was jumped out of, and for
  // the read loop, which lets go entirely while it waits.
  void resetDepth(int depth) {
    if (owner_.load(std::memory_order_acquire) != self()) return;
    if (depth > 0) {
      depth_ = depth;
      return;
    }
    depth_ = 1;
    letGo();
  }

  // Lets go of the calling thread's whole hold for a scope (while it waits,
  // or runs a program's callback), and takes it back as it was at the end,
  // an exception or not.
  class Released {
   public:
    explicit Released(DrawLock& lock) : lock_(lock), depth_(lock.depth()) { lock_.resetDepth(0); }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released() {
      if (depth_ == 0) return;
      lock_.lock();
      lock_.resetDepth(depth_);
    }

   private:
    DrawLock& lock_;
    int depth_;
  };

 private:
  std::atomic<const void*> owner_{nullptr};
  int depth_ = 0;  // touched by the owner only
  Release release_;

  void letGo() {
    for (;;) {
      if (release_.run) release_.run(release_.context);
      depth_ = 0;
      owner_.store(nullptr, std::memory_order_release);
      if (!release_.waiting || !release_.waiting(release_.context) || !try_lock()) return;
    }
  }

  static const void* self() {
    static thread_local const char tag = 0;
    return &tag;
  }
};

}  // namespace tamro::detail
