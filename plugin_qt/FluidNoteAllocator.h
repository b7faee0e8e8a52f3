#pragma once
// The note allocator over FluidSynth: one synthesizer with a General MIDI
// SoundFont, whose MIDI channels are handed out as note channels, and the
// conversion of the allocator's scales back to MIDI.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <fluidsynth.h>

#include "plugin_qt/QTMusic.h"

/// A note channel: one MIDI channel of the allocator's synthesizer.
struct NoteChannelRecord {
  int fluidChannel;
};

class FluidNoteAllocator {
 public:
  static constexpr int kChannelCount = 16;
  /// A channel's bend range after a reset, in semitones, as MIDI has it.
  static constexpr int kDefaultBendSemitones = 2;
  /// The synthesizer's gain at full master volume: 18 dB above FluidSynth's
  /// own 0.2, which leaves a General MIDI song of a few voices some 20 dB
  /// under full scale. Dense songs then go past it: the output's limiter
  /// holds them.
  static constexpr double kFullGain = 0.2 * 7.943;

  /// True for 1..128 and the drum kits 16385..16512.
  static bool IsInstrument(int32_t instrument);
  /// The SoundFont named in kVyrqtSoundFontVariable when set, else the first
  /// General MIDI SoundFont on the system, or "" when there is none.
  static std::string FindGMSoundFont();

  /// A synthesizer at sampleRate with soundFontPath loaded, not yet sounding;
  /// null when FluidSynth or the SoundFont fails. With shareSoundFont, the
  /// SoundFont is loaded once for every allocator alive that shares it. With
  /// effectSendsOnly, the synthesizer runs no reverb or chorus of its own and
  /// fluid_synth_process hands out its voices' reverb and chorus sends in the
  /// effect buffers instead, for a caller running one reverb and chorus over
  /// several synthesizers; where FluidSynth cannot (built without an effects
  /// unit), it keeps its own (synth.reverb.active stays 1).
  static std::unique_ptr<FluidNoteAllocator> Create(const std::string& soundFontPath, double sampleRate,
                                                    bool shareSoundFont = false, bool effectSendsOnly = false);
  /// A driver whose output was lost is not deleted (see AudioLost).
  ~FluidNoteAllocator();
  FluidNoteAllocator(const FluidNoteAllocator&) = delete;
  FluidNoteAllocator& operator=(const FluidNoteAllocator&) = delete;

  /// Opens the first audio driver that works: FluidSynth's default, then
  /// pulseaudio, jack, alsa, sdl2. Never starts a JACK server. False when none opens.
  /// With render given, the driver asks it for the audio (with data) instead of
  /// rendering the synthesizer itself.
  bool StartAudio(fluid_audio_func_t render = nullptr, void* data = nullptr);
  /// Called (on any thread, without locking) when FluidSynth says that an
  /// audio output has lost its sound server. FluidSynth does not say whose, so
  /// it counts for every allocator whose audio started before it.
  static void NoteAudioLoss() { sAudioLosses.fetch_add(1); }
  /// True once the sound server of this allocator's audio output has ended:
  /// the synthesizer plays on unheard. Its driver then holds a JACK client
  /// that the server shut down, and libjack's close of such a client closes a
  /// restarted server's client of the same number instead: the driver is kept
  /// until the program ends, never deleted.
  bool AudioLost() const { return mDriver && sAudioLosses.load() != mLossesAtStart; }
  /// Whether channel is one this allocator handed out.
  bool Owns(NoteChannel channel) const;

  /// A channel playing instrument, or null when the number is unknown or all
  /// channels are taken.
  NoteChannel NewNoteChannel(int32_t instrument);
  /// Releases the channel's notes and returns its controllers to their start.
  ComponentResult ResetNoteChannel(NoteChannel channel);
  ComponentResult PlayNote(NoteChannel channel, int32_t pitch, int32_t velocity);
  ComponentResult SetController(NoteChannel channel, int32_t controller, int32_t value);
  ComponentResult SetBalance(NoteChannel channel, int32_t balance);
  /// One MIDI channel message as FluidSynth's own MIDI player passes it (see
  /// NAPlayMIDIMessage); a release velocity is dropped, as FluidSynth has none.
  ComponentResult PlayMIDIMessage(NoteChannel channel, int32_t kind, int32_t data1, int32_t data2);
  /// A whole system exclusive message (F0 to F7), handed to FluidSynth.
  ComponentResult SysEx(const uint8_t* data, int32_t len);
  /// The synthesizer's gain for the MIDI master volume (0..kFullMasterVolume):
  /// at full, kFullGain. An allocator starts at FluidSynth's own gain (0.2);
  /// the note allocator component sets full master volume when it opens.
  ComponentResult SetMasterVolume(int32_t volume);
  /// 1..128: General MIDI program n-1 (bank 0); 16385 and up: drum kit n-16385
  /// (bank 128) on a drum channel. A kit or program missing from the SoundFont
  /// falls back to the first of its bank.
  ComponentResult SetInstrumentNumber(NoteChannel channel, int32_t instrument);

  /// The synthesizer, to render from without an audio driver.
  fluid_synth_t* Synth() const { return mSynth; }

 private:
  FluidNoteAllocator() = default;
  void InitChannel(int chan);

  fluid_settings_t* mSettings = nullptr;
  fluid_synth_t* mSynth = nullptr;
  fluid_audio_driver_t* mDriver = nullptr;
  struct AudioHook;
  AudioHook* mHook = nullptr;  // what mDriver's thread calls (StartAudio with a render)
  static std::atomic<int64_t> sAudioLosses;
  int64_t mLossesAtStart = 0;
  int mSoundFont = -1;
  int mChannelsInUse = 0;
  NoteChannelRecord mChannels[kChannelCount] = {};
};
