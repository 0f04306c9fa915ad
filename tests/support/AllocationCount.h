// Counts the heap allocations (operator new) of the calling thread while an
// AllocationCount lives. Link AllocationCount.cpp into the program: it
// replaces the global operator new. On Linux the platform library's
// allocations go through it too; a Windows DLL carries its own allocator,
// which a program cannot count.
#pragma once

namespace hfs_test {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations since the count began.
  int value() const;
};

}  // namespace hfs_test
