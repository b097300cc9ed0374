// A replacement of the global operator new that fails once a set number of
// allocations has been made, for the tests of what happens when memory runs
// out. Include it in exactly one file of a test program (it defines the
// program's operator new and delete); the program links the static copy of
// the library (an _internal_test), so that the library's allocations pass
// through the replacement on every platform.
#ifndef CORVANT_TESTS_TEST_SUPPORT_ALLOCATION_LIMIT_H
#define CORVANT_TESTS_TEST_SUPPORT_ALLOCATION_LIMIT_H

#include <atomic>
#include <cstdlib>
#include <new>

// GCC pairs the malloc inside the replacement operator new with the free
// inside the replacement operator delete and takes them for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace CorvantSpace::testing {
// Allocations still allowed; negative means no limit.
inline std::atomic<long> g_allocationsLeft{-1};

// Allows `allowed` more allocations while it lives.
class AllocationLimit {
 public:
  explicit AllocationLimit(long allowed) { g_allocationsLeft = allowed; }
  ~AllocationLimit() { g_allocationsLeft = -1; }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};
}  // namespace CorvantSpace::testing

void* operator new(std::size_t size) {
  long left = CorvantSpace::testing::g_allocationsLeft.load();
  while (left >= 0) {
    if (left == 0) throw std::bad_alloc();
    if (CorvantSpace::testing::g_allocationsLeft.compare_exchange_weak(left, left - 1)) break;
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

#endif  // CORVANT_TESTS_TEST_SUPPORT_ALLOCATION_LIMIT_H
