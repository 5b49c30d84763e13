#include "core/parallel.h"

#include <cstdlib>
#include <exception>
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

void RunWorkers(int32_t workers, const std::function<void(int32_t worker)>& work) {
  if (workers <= 1) {
    work(0);
    return;
  }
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
#else
  for (int32_t w = 0; w < workers; ++w) run(w);
#endif
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

}  // namespace quorvane
