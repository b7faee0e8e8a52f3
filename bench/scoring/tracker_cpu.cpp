// The pitch tracker's cost: CPU time per second of audio tracked, as a share
// of one core, beside the target of at most 5 % while a song plays. The voice
// is a sine gliding over two octaves with a little noise, fed in 256-sample
// buffers as a capture callback would.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "midi/smfwrite/Lcg.h"
#include "scoring/PitchTracker.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::vector<float> Voice(int rate, int seconds) {
  smf::Lcg noise(7);
  std::vector<float> samples(static_cast<std::size_t>(rate) * static_cast<std::size_t>(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double pitch = 60 + 12 * std::sin(t * 0.7);
    phase += 2 * M_PI * 440 * std::pow(2, (pitch - 69) / 12) / rate;
    samples[i] = 0.3f * static_cast<float>(std::sin(phase)) + (static_cast<float>(noise.Next(1000)) - 500) / 50000;
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
  std::printf("pitch tracker (aubio YIN, one pitch every 10 ms), %d s of audio\n", seconds);
  for (int rate : {44100, 48000, 96000}) {
    const std::vector<float> voice = Voice(rate, seconds);
    PitchTracker tracker(rate);
    std::vector<VoiceFrame> frames;
    frames.reserve(static_cast<std::size_t>(seconds) * 100 + 1);
    const double start = CpuSeconds();
    for (std::size_t at = 0; at < voice.size(); at += 256)
      tracker.Push(voice.data() + at, std::min<std::size_t>(256, voice.size() - at), &frames);
    const double cpu = CpuSeconds() - start;
    std::size_t voiced = 0;
    for (const VoiceFrame& f : frames) voiced += f.Voiced();
    std::printf("  %6d Hz: %.2f %% of one core (target <= 5 %%), %zu frames, %zu voiced\n", rate,
                100 * cpu / seconds, frames.size(), voiced);
  }
  return 0;
}
