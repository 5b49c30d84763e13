#include "core/parallel.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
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
// The address space a thread's stack takes (the usual 8 MiB stack limit).
constexpr std::size_t ThreadRoom = std::size_t{8} << 20;
// Where a probe's block is held, so that the compiler cannot leave out the
// allocation it never reads.
void* volatile probe_held = nullptr;

// libgomp ends the program when it cannot start a thread, as under an
// address-space limit that the drawing's own memory has nearly filled. So
// before a team larger than any before, room for the new threads' stacks
// is asked for (not touched) and given back: no room is a std::bad_alloc,
// which the drawing reports as memory that is not there.
void ProbeRoomForWorkers(int32_t workers) {
  const int32_t started = started_workers.load(std::memory_order_relaxed);
  if (workers <= started) return;
  probe_held = ::operator new(static_cast<std::size_t>(workers - started) * ThreadRoom);
  ::operator delete(probe_held);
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
