// Work shared among threads: a fixed number of workers, each given its own
// part of the items by its number alone, so that what a worker does never
// depends on how fast the others are. Runs on OpenMP where the build has it
// and on the calling thread otherwise (the browser build).
#pragma once

#include <cstdint>
#include <functional>

namespace quorvane {

// The processors this process may run on.
int32_t AvailableProcessors();

// Runs work(worker) for worker 0 to workers - 1 at once and returns when all
// have ended; one worker runs on the calling thread without starting any.
// An exception leaving a worker is rethrown here (the lowest worker's).
void RunWorkers(int32_t workers, const std::function<void(int32_t worker)>& work);

// The workers for count items when each is worth starting for at least
// least items: a thread started for less costs more than it saves (most of
// all on a busy machine, where every worker waits for the slowest).
inline int32_t WorkersFor(int64_t count, int64_t least, int32_t threads) {
  const int64_t most = threads < 1 ? 1 : threads;
  const int64_t workers = count / least;
  return static_cast<int32_t>(workers < 1 ? 1 : workers > most ? most : workers);
}

// Items [Begin, End) of count that worker w of workers takes: contiguous
// parts in the workers' order, of sizes that differ by at most one.
struct TWorkerPart {
  int64_t Begin, End;
};
inline TWorkerPart WorkerPart(int64_t count, int32_t worker, int32_t workers) {
  return {count * worker / workers, count * (worker + 1) / workers};
}

}  // namespace quorvane
