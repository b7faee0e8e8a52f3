/*
 * Plays a song on the virtual clock into a meter with no sink behind it, so the loudness comes
 * from rendered frames that are then discarded.
 */
#include "tools/vyrplay/SongLoudness.h"

#include <memory>

#include "engine/virtual/VirtualPlayback.h"
#include "plugin_qt/OfflineSynth.h"

SongLoudness MeasureSongLoudness(IndSong* song) {
  SongLoudness result;
  const std::unique_ptr<VyrOfflineSynth, void (*)(VyrOfflineSynth*)> synth(VyrOfflineSynth_Create(),
                                                                           VyrOfflineSynth_Destroy);
  if (!synth) return result;
  MeteringSink meter(VyrOfflineSynth_SampleRate(synth.get()), nullptr);
  SongRenderer renderer(synth.get(), meter);
  // Playback runs first and returns the song's end, which Finish needs to render the tail.
  renderer.Finish(PlayOnVirtualClock(song, renderer));
  result.lufs = meter.Meter().IntegratedLufs();
  result.seconds = static_cast<double>(renderer.Frames()) / renderer.SampleRate();
  return result;
}
