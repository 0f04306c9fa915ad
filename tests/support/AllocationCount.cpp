/*
 * The replaced operators take storage from malloc and return it with free, and bump a per-thread
 * tally that AllocationCount switches on and off.
 */
#include "support/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so operator new can read them even before main.
thread_local bool counting = false;
thread_local int allocations = 0;

}  // namespace

namespace hfs_test {

// The tally belongs to the thread, not the object: a nested count would restart it and, on ending,
// stop the outer one.
AllocationCount::AllocationCount() {
  allocations = 0;
  counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

int AllocationCount::value() const { return allocations; }

}  // namespace hfs_test

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  // malloc(0) may return null, which would read as exhaustion, so zero bytes become one.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards without counting, so an array adds one, not two.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Frees leave the tally alone: two news and one delete still count 2.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
