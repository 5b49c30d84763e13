#include "core/parallel.h"

#include <exception>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace quorvane {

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
