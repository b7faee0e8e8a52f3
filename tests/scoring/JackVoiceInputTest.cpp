// The live voice: a JACK client of the test's own plays a sine into the
// player's voice port on a private dummy server; the pitch and the running
// score are read as the window would read them.
#include "scoring/live/JackVoiceInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "support/JackServerTest.h"
#include "support/JackSineSinger.h"

namespace {

bool WaitFor(const std::function<bool()>& condition) {
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    if (condition()) return true;
  return condition();
}

class JackVoiceInputTest : public JackServerTest {};

}  // namespace

TEST_F(JackVoiceInputTest, ThePitchSungIntoThePortIsTrackedAndScored) {
  std::string error;
  const std::unique_ptr<JackVoiceInput> voice = JackVoiceInput::Open("vyrtest-voice", &error);
  ASSERT_TRUE(voice) << error << mServer.Log();
  SineSinger singer;
  ASSERT_TRUE(singer.Ok()) << mServer.Log();
  singer.Sing(69);
  ASSERT_EQ(jack_connect(singer.Client(), singer.PortName().c_str(), voice->PortName().c_str()), 0);
  EXPECT_TRUE(WaitFor([&] { return std::fabs(voice->CurrentPitch() - 69) < 0.2; })) << voice->CurrentPitch();
  EXPECT_FALSE(voice->Score());

  // One note, A 440, held for ten minutes from the song's start.
  const SungWords words{{{0, 0, "la", true, true}}, {}, TextEncoding::kUtf8};
  const std::vector<MelodyNote> melody{{0, 96, 0, 600'000'000'000, 69}};
  voice->StartScoring(words, melody);
  EXPECT_TRUE(WaitFor([&] { return voice->Score()->lines[0].score.value_or(0) >= 90; }));
  singer.Sing(72);  // a minor third off: out of tune, the score so far falls
  EXPECT_TRUE(WaitFor([&] { return std::fabs(voice->CurrentPitch() - 72) < 0.2; })) << voice->CurrentPitch();
  EXPECT_TRUE(WaitFor([&] { return voice->Score()->score < 60; })) << voice->Score()->score;
  EXPECT_TRUE(voice->Connected());
}

TEST(JackVoiceInput, WithoutAServerItIsRefusedInWords) {
  setenv("JACK_DEFAULT_SERVER", "vyrtest-no-such-server", 1);
  std::string error;
  EXPECT_FALSE(JackVoiceInput::Open("vyrtest-voice", &error));
  EXPECT_EQ(error, "no JACK server is running");
}

TEST_F(JackVoiceInputTest, TheCaptureLatencyIsTheOneTheServerReportsForTheCapturePort) {
  std::string error;
  const std::unique_ptr<JackVoiceInput> voice = JackVoiceInput::Open("vyrtest-voice", &error);
  ASSERT_TRUE(voice) << error << mServer.Log();
  SineSinger singer;  // a client of the test's own, reading what the server says
  ASSERT_TRUE(singer.Ok()) << mServer.Log();
  EXPECT_EQ(voice->CaptureLatencyMs(), 0) << "nothing connected";
  jack_port_t* capture = jack_port_by_name(singer.Client(), "system:capture_1");
  ASSERT_TRUE(capture) << mServer.Log();
  jack_latency_range_t range{};
  jack_port_get_latency_range(capture, JackCaptureLatency, &range);
  ASSERT_EQ(jack_connect(singer.Client(), "system:capture_1", voice->PortName().c_str()), 0);
  const int32_t expected = int32_t(int64_t(range.max) * 1000 / jack_get_sample_rate(singer.Client()));
  ASSERT_GT(expected, 0) << range.max << " frames";
  EXPECT_TRUE(WaitFor([&] { return voice->CaptureLatencyMs() == expected; }))
      << voice->CaptureLatencyMs() << " against " << expected;
}
