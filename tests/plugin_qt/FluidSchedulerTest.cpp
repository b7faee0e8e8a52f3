// The timing of the synthesizer layer: calls stamped with their arrival times,
// rendered offline block by block as an audio driver would ask for them, start
// their sounds at the frame of the arrival plus one period (on FluidSynth's
// 64-frame grid), whatever the lateness of the blocks.
#include "plugin_qt/FluidScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/TestSoundFont.h"

namespace {

constexpr double kRate = 48000;
constexpr int kPeriod = 256;
constexpr int kSideStick = 37;

int64_t FrameNs(int64_t frame) { return std::llround(double(frame) * 1e9 / kRate); }
int64_t NearestGridFrame(int64_t frame) { return (frame + 32) / 64 * 64; }

class FluidSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The measures count on TimGM6mb's samples, whatever the machine's default.
    if (!HaveTestSoundFont()) GTEST_SKIP() << kTimGM6mb << " is not installed";
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    std::unique_ptr<FluidNoteAllocator> na = FluidNoteAllocator::Create(kTimGM6mb, kRate);
    ASSERT_NE(na, nullptr);
    fluid_synth_reverb_on(na->Synth(), -1, 0);
    fluid_synth_chorus_on(na->Synth(), -1, 0);
    drums = na->NewNoteChannel(kFirstDrumKit);
    ASSERT_NE(drums, nullptr);
    scheduler = std::make_unique<FluidScheduler>(std::move(na), kRate);
  }

  /// One period, begun lateNs after its ideal start (a driver woken late).
  void RenderBlock(int64_t lateNs) {
    const int64_t start = scheduler->RenderedFrames();
    left.resize(start + kPeriod, 0.0f);
    right.resize(start + kPeriod, 0.0f);
    scheduler->Render(FrameNs(start) + lateNs, kPeriod, left.data() + start, right.data() + start);
  }

  /// The first frame near `near` clearly louder than the tail of what sounded
  /// before it.
  int64_t OnsetNear(int64_t near) const {
    float background = 0;
    for (int64_t i = near - 600; i < near - 32; ++i) background = std::max(background, std::fabs(left[i]));
    const float threshold = std::max(1e-4f, 8 * background);
    for (int64_t i = near - 32; i < near + 600 && i < static_cast<int64_t>(left.size()); ++i)
      if (std::fabs(left[i]) > threshold) return i;
    return -1;
  }

  NoteChannel drums = nullptr;
  std::unique_ptr<FluidScheduler> scheduler;
  std::vector<float> left, right;
};

}  // namespace

TEST_F(FluidSchedulerTest, SoundsStartOnePeriodAfterTheirArrival) {
  // Arrival frames at irregular offsets inside their periods, far enough apart
  // for each short click to end before the next; and blocks begun on time, or
  // up to most of a period late.
  const int64_t arrivals[] = {3 * kPeriod + 17, 40 * kPeriod + 100, 80 * kPeriod + 200, 120 * kPeriod + 250,
                              160 * kPeriod + 31, 200 * kPeriod + 33};
  const int64_t lateness[] = {0, 1'500'000, 300'000, 4'000'000, 0, 0, 2'000'000};
  size_t next = 0;
  std::vector<int64_t> expected;
  for (int block = 0; block < 260; ++block) {
    RenderBlock(lateness[block % std::size(lateness)]);
    // The calls that arrived while this block was being played.
    const int64_t end = scheduler->RenderedFrames();
    while (next < std::size(arrivals) && arrivals[next] < end) {
      scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 127}, FrameNs(arrivals[next]));
      scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 0}, FrameNs(arrivals[next]) + 1);
      expected.push_back(NearestGridFrame(arrivals[next] + kPeriod));
      ++next;
    }
  }
  ASSERT_EQ(expected.size(), std::size(arrivals));
  // The sample's own attack puts the first loud frame a few frames after the
  // voice's start, the same for every click.
  const int64_t attack = OnsetNear(expected[0]) - expected[0];
  EXPECT_GE(attack, 0);
  EXPECT_LE(attack, 16);
  for (int64_t want : expected) {
    SCOPED_TRACE(want);
    const int64_t heard = OnsetNear(want);
    EXPECT_LE(std::llabs(heard - attack - want), 2) << "heard at " << heard;
  }
}

TEST_F(FluidSchedulerTest, CallsWaitForTheirFrameUnlessTheQueueIsFull) {
  FluidNoteAllocator& na = scheduler->Allocator();
  NoteChannel piano = na.NewNoteChannel(1);
  ASSERT_NE(piano, nullptr);
  const auto volume = [&] {
    int value = -1;
    fluid_synth_get_cc(na.Synth(), piano->fluidChannel, 7, &value);
    return value;
  };
  const auto program = [&] {
    fluid_preset_t* preset = fluid_synth_get_channel_preset(na.Synth(), piano->fluidChannel);
    return preset ? fluid_preset_get_num(preset) : -1;
  };
  RenderBlock(0);
  scheduler->Submit({FluidScheduler::Call::Kind::SetInstrument, piano, 57, 0}, FrameNs(100));  // trumpet
  scheduler->Submit({FluidScheduler::Call::Kind::SetController, piano, 7, 0}, FrameNs(100));
  EXPECT_EQ(volume(), 100) << "carried out before its time";
  EXPECT_EQ(program(), 0);
  RenderBlock(0);  // frames 256 to 511: due at 384
  EXPECT_EQ(volume(), 0);
  EXPECT_EQ(program(), 56);

  // With no audio asking for blocks, the queue fills; what comes then is not lost.
  for (int i = 0; i < FluidScheduler::kCapacity; ++i)
    scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, piano, 60, 0}, FrameNs(600));
  scheduler->Submit({FluidScheduler::Call::Kind::SetController, piano, 7, 0x7FFF}, FrameNs(600));
  EXPECT_EQ(volume(), 127);
  EXPECT_EQ(scheduler->QueuedCalls(), 0u) << "the waiting calls were not carried out before it";
}

TEST_F(FluidSchedulerTest, AtRestNothingIsRenderedUntilTheNextNote) {
  const auto clickHeard = [&] {
    bool heard = false;
    for (int i = 0; i < 3; ++i) {
      std::vector<float> l(kPeriod, 0.0f), r(kPeriod, 0.0f);
      scheduler->Render(FrameNs(scheduler->RenderedFrames()), kPeriod, l.data(), r.data());
      heard = heard || std::any_of(l.begin(), l.end(), [](float x) { return x != 0.0f; });
    }
    return heard;
  };
  scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 127}, 0);
  EXPECT_TRUE(clickHeard());
  // The click and its tail die away within the rest that follows.
  for (int i = 0; i < static_cast<int>(kRate / kPeriod) * 6; ++i) RenderBlock(0);
  const int64_t synthFrames = scheduler->SynthesizedFrames();
  RenderBlock(0);
  EXPECT_EQ(scheduler->SynthesizedFrames(), synthFrames) << "at rest, the synthesizer was asked for a block";

  scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 127},
                    FrameNs(scheduler->RenderedFrames()));
  EXPECT_TRUE(clickHeard()) << "the next note was not rendered";
  EXPECT_GT(scheduler->SynthesizedFrames(), synthFrames);
}

TEST_F(FluidSchedulerTest, CallsFromAnotherThreadArriveWhileBlocksRender) {
  // The host's timer thread queues while the audio thread renders.
  FluidNoteAllocator& na = scheduler->Allocator();
  constexpr int kCalls = FluidScheduler::kCapacity - 1;  // never full: a full queue carries calls at once
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 1; i <= kCalls; ++i)
      scheduler->Submit({FluidScheduler::Call::Kind::SetController, drums, 7, (i % 128) * 0x7FFF / 127});
    done = true;
  });
  while (!done) {
    std::vector<float> l(kPeriod, 0.0f), r(kPeriod, 0.0f);
    scheduler->Render(MonotonicNanoseconds(), kPeriod, l.data(), r.data());
  }
  host.join();
  // Blocks rendered faster or slower than real time shift the clock by up to
  // its window: the last calls come due some blocks later, whatever the machine.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (scheduler->QueuedCalls() > 0 && std::chrono::steady_clock::now() < limit)
    RenderBlock(MonotonicNanoseconds() - FrameNs(scheduler->RenderedFrames()));
  ASSERT_EQ(scheduler->QueuedCalls(), 0u) << "calls were left waiting";
  int volume = -1;
  fluid_synth_get_cc(na.Synth(), drums->fluidChannel, 7, &volume);
  EXPECT_EQ(volume, kCalls % 128) << "the last call was not carried out last";
}

TEST_F(FluidSchedulerTest, AFullQueueIsCarriedOutInOrderBeforeTheCallThatFoundItFull) {
  // The audio has stopped rendering (a stalled server): the queue fills. The
  // call that finds it full must not overtake those waiting, or a note-off
  // passes its note-on and the volume ends at an older value.
  FluidNoteAllocator& na = scheduler->Allocator();
  const auto volumeCall = [&](int midi) {
    return FluidScheduler::Call{FluidScheduler::Call::Kind::SetController, drums, 7, midi * 0x7FFF / 127};
  };
  for (int i = 0; i < FluidScheduler::kCapacity; ++i) scheduler->Submit(volumeCall(i % 100));
  scheduler->Submit(volumeCall(127));
  scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 127});
  scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 0});
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (scheduler->QueuedCalls() > 0 && std::chrono::steady_clock::now() < limit)
    RenderBlock(MonotonicNanoseconds() - FrameNs(scheduler->RenderedFrames()));
  ASSERT_EQ(scheduler->QueuedCalls(), 0u);
  int volume = -1;
  fluid_synth_get_cc(na.Synth(), drums->fluidChannel, 7, &volume);
  EXPECT_EQ(volume, 127) << "an older volume came after the newest";
}

TEST_F(FluidSchedulerTest, AfterABreakInTheAudioTheClockFollowsItsNewTimeline) {
  // The audio stops for 40 ms and goes on from there: every later block starts
  // 40 ms behind its frame's old instant.
  constexpr int64_t kBreakNs = 40'000'000;
  for (int block = 0; block < 20; ++block) RenderBlock(0);
  for (int block = 0; block < 3; ++block) RenderBlock(kBreakNs);
  const int64_t arrival = scheduler->RenderedFrames() - kPeriod + 100;  // during the last block
  scheduler->Submit({FluidScheduler::Call::Kind::PlayNote, drums, kSideStick, 127}, FrameNs(arrival) + kBreakNs);
  for (int block = 0; block < 10; ++block) RenderBlock(kBreakNs);
  const int64_t want = NearestGridFrame(arrival + kPeriod);
  const int64_t heard = OnsetNear(want);
  EXPECT_GE(heard - want, 0) << "heard at " << heard;
  EXPECT_LE(heard - want, 16) << "heard at " << heard;
}
