// FluidSynth loads SoundFont samples in OpenMP regions: loading one through
// the synthesizer layer starts no OpenMP worker threads (they would spin on
// every core after each load). Counted, not timed, so load does not matter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "plugin_qt/FluidNoteAllocator.h"
#include "support/TestSoundFont.h"

namespace {

int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(OpenMpWorkers, LoadingASoundFontStartsNoThreads) {
  if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
  // This test's own environment: a user's OpenMP settings are left to rule.
  for (const char* name : {"OMP_NUM_THREADS", "OMP_MAX_ACTIVE_LEVELS", "OMP_NESTED", "OMP_WAIT_POLICY",
                           "OMP_THREAD_LIMIT", "GOMP_SPINCOUNT"})
    unsetenv(name);
  const int before = ThreadCount();
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared SoundFont" : "own SoundFont");
    const std::unique_ptr<FluidNoteAllocator> na = FluidNoteAllocator::Create(kTimGM6mb, 48000, shared);
    ASSERT_NE(na, nullptr);
    EXPECT_EQ(ThreadCount(), before);
  }
}

}  // namespace
