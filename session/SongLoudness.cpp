/*
 * Plays a song's channel messages into an offline synthesizer and meters the sound. The audio up
 * to a message's frame is rendered before the message is sent, so it takes effect at its own time.
 * The frame counter that renderTo advances also gives the measured length.
 */
#include "session/SongLoudness.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "loudness/LoudnessMeter.h"
#include "plugin_qt/OfflineSynth.h"
#include "song/ChannelSchedule.h"

SongLoudness AnalyseSongLoudness(const IndSong& song) {
  SongLoudness result;
  const std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                           VyrOfflineSynth_Destroy);
  // Without a synthesizer the result stays at 0 LUFS over 0 seconds; the zero length tells it from
  // a measurement.
  if (!synth) return result;
  const double rate = VyrOfflineSynth_SampleRate(synth.get());
  LoudnessMeter meter(rate);
  constexpr int kBlock = 1024;
  std::vector<float> left(kBlock), right(kBlock), interleaved(2 * kBlock);
  int64_t frame = 0;
  const auto renderTo = [&](int64_t until) {
    while (frame < until) {
      const int n = static_cast<int>(std::min<int64_t>(kBlock, until - frame));
      VyrOfflineSynth_Render(synth.get(), n, left.data(), right.data());
      for (int i = 0; i < n; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
      }
      meter.Add(interleaved.data(), n);
      frame += n;
    }
  };
  const int64_t last = static_cast<int64_t>(kAnalysisSeconds * rate);
  for (const TimedChannelMessage& m : ChannelSchedule(song)) {
    // At 44100 Hz a message at 1.5 s falls on frame 66150; later times are capped at last.
    const int64_t at = std::min(last, static_cast<int64_t>(double(m.ns) * rate / 1e9));
    renderTo(at);
    // The schedule is sorted, so the remaining messages lie at or past the limit too; frame equals
    // last here and the tail below adds nothing.
    if (at >= last) break;
    VyrOfflineSynth_Message(synth.get(), m.bytes, m.len);
  }
  renderTo(std::min(last, frame + static_cast<int64_t>(2 * rate)));  // the last notes' release
  result.lufs = meter.IntegratedLufs();
  result.seconds = static_cast<double>(frame) / rate;
  return result;
}
