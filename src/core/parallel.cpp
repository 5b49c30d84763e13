#include "core/parallel.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#include <pthread.h>
#endif
#if defined(_OPENMP) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvane {

#ifdef QUORVANE_OWN_LIBGOMP
namespace {

// A drawing's workers wait for the slowest of them at the end of every step.
// libgomp lets a waiting worker spin for a while before it sleeps, which on
// a busy machine takes the processors the working ones need: a drawing on
// every processor then costs many times its work, and is slower than on
// one. Unless the user chose a wait policy, the workers sleep while they
// wait. This runs before libgomp's own constructor, which reads the policy
// (a constructor of priority 101 comes before those without one).
[[gnu::constructor(101)]] void PreferSleepingWorkers() {
  const char* chosen = std::getenv("OMP_WAIT_POLICY");
  if (chosen == nullptr || *chosen == '\0') setenv("OMP_WAIT_POLICY", "passive", 1);
}

}  // namespace
#endif

int32_t AvailableProcessors() {
#ifdef _OPENMP
  // The processors of the process's affinity mask.
  return omp_get_num_procs();
#else
  return 1;
#endif
}

#ifdef _OPENMP
namespace {

// The most workers started so far: libgomp keeps its threads, and their
// stacks, for the teams after.
std::atomic<int32_t> started_workers{1};

// A stack size as libgomp reads OMP_STACKSIZE: a whole number, blanks
// around it, then B, K, M or G (K if none); 0 when it would refuse it.
std::size_t StackSizeOf(const char* text) {
  if (text == nullptr) return 0;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0) return 0;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  int shift = 10;
  if (*end != '\0') {
    static constexpr char Units[] = "bkmg";
    const char* unit = std::strchr(Units, std::tolower(static_cast<unsigned char>(*end)));
    if (unit == nullptr) return 0;
    shift = 10 * static_cast<int>(unit - Units);
    ++end;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return 0;
  }
  if (value > (std::numeric_limits<std::size_t>::max() >> shift)) return 0;
  return static_cast<std::size_t>(value) << shift;
}

// The C library's stack size for a new thread, which follows the stack
// limit (ulimit -s; 2 MiB on x86-64 when that is unlimited).
std::size_t DefaultThreadStack() {
  std::size_t size = 0;
  pthread_attr_t attributes;
  if (pthread_getattr_default_np(&attributes) == 0) {
    if (pthread_attr_getstacksize(&attributes, &size) != 0) size = 0;
    pthread_attr_destroy(&attributes);
  }
  return size > 0 ? size : std::size_t{8} << 20;
}

// The address space a new thread's stack takes: libgomp gives its threads
// OMP_STACKSIZE, else GOMP_STACKSIZE, when one is set (the default when the
// size is below the least a thread may have), and otherwise the default.
std::size_t ThreadRoom() {
  for (const char* name : {"OMP_STACKSIZE", "GOMP_STACKSIZE"})
    if (const std::size_t chosen = StackSizeOf(std::getenv(name)))
      return chosen >= std::size_t(PTHREAD_STACK_MIN) ? chosen : DefaultThreadStack();
  return DefaultThreadStack();
}

// glibc gives each new thread that allocates its own heap, each reserving
// 64 MiB of address space or more: under an address-space limit a drawing
// on a few threads then finds no room where one thread's fits. The workers
// allocate from the one heap instead, before the first of them starts:
// what they allocate is little and seldom (the painting's pages of
// triangles, a worker's formulas), so they rarely wait for each other.
void ShareOneHeap() {
#if defined(__GLIBC__)
  static const bool shared = [] {
    mallopt(M_ARENA_MAX, 1);
    return true;
  }();
  (void)shared;
#endif
}

// Where a probe's blocks are held, so that the compiler cannot leave out
// the allocations it never reads.
void* volatile probe_held = nullptr;

// libgomp ends the program when it cannot start a thread, as under an
// address-space limit that the drawing's own memory has nearly filled. So
// before a team larger than any before, room for the new threads' stacks
// is asked for (not touched), a block a thread as the threads map them,
// and given back: no room is a std::bad_alloc, which the drawing reports
// as memory that is not there.
void ProbeRoomForWorkers(int32_t workers) {
  const int32_t started = started_workers.load(std::memory_order_relaxed);
  if (workers <= started) return;
  const std::size_t room = ThreadRoom();
  std::vector<void*> blocks;
  blocks.reserve(static_cast<std::size_t>(workers - started));
  try {
    for (int32_t w = started; w < workers; ++w) {
      blocks.push_back(::operator new(room));
      probe_held = blocks.back();
    }
  } catch (const std::bad_alloc&) {
    for (void* block : blocks) ::operator delete(block);
    throw;
  }
  for (void* block : blocks) ::operator delete(block);
  probe_held = nullptr;
}

}  // namespace
#endif

void RunWorkers(int32_t workers, const std::function<void(int32_t worker)>& work) {
  if (workers <= 1) {
    work(0);
    return;
  }
#ifdef _OPENMP
  ShareOneHeap();
  ProbeRoomForWorkers(workers);
#endif
  std::vector<std::exception_ptr> failed(static_cast<std::size_t>(workers));
  const auto run = [&](int32_t w) {
    try {
      work(w);
    } catch (...) {
      failed[static_cast<std::size_t>(w)] = std::current_exception();
    }
  };
#ifdef _OPENMP
#pragma omp parallel for num_threads(workers) schedule(static, 1)
  for (int32_t w = 0; w < workers; ++w) run(w);
  int32_t started = started_workers.load(std::memory_order_relaxed);
  while (started < workers && !started_workers.compare_exchange_weak(started, workers)) {
  }
#else
  for (int32_t w = 0; w < workers; ++w) run(w);
#endif
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

}  // namespace quorvane
