#include "plugin_qt/OpenMpWorkers.h"

#include <omp.h>

#include <cstdlib>

namespace {

// The settings by which a user asks for OpenMP's own threads or waiting.
constexpr const char* kUserSettings[] = {"OMP_NUM_THREADS", "OMP_MAX_ACTIVE_LEVELS", "OMP_NESTED", "OMP_WAIT_POLICY",
                                         "OMP_THREAD_LIMIT", "GOMP_SPINCOUNT"};

bool UserConfigured() {
  for (const char* name : kUserSettings)
    if (std::getenv(name)) return true;
  return false;
}

}  // namespace

void KeepOpenMpOnCallingThread() {
  // A process-wide setting: no region is active, so each runs on the thread
  // that meets it. Loading TimGM6mb this way takes less time than with the
  // workers; FluidR3 takes a tenth of a second more, once.
  static const bool apply = !UserConfigured();
  if (apply) omp_set_max_active_levels(0);
}
