#pragma once
// The MIDI output ports a user can play through instead of the synthesizer:
// the ALSA sequencer's and a running JACK server's (never started for this).
#include <string>
#include <vector>

struct MidiPort {
  std::string name;  // as the system names it; what a choice stores
  bool jack;         // a JACK port, else an ALSA sequencer port
};

/// The ports that take MIDI, and which systems answered.
struct MidiPortList {
  std::vector<MidiPort> ports;  // the ALSA sequencer's first, then JACK's
  bool alsaRuns = false;        // an ALSA sequencer answered
  bool jackRuns = false;        // a JACK server answered
};

/// The ports that take MIDI; the player's own are left out. No ports when
/// neither system runs, or when no program on them takes MIDI.
MidiPortList MidiOutputPorts();
/// Whether an ALSA sequencer can be opened; asked before RtMidi is, which
/// prints an error of its own when there is none.
bool AlsaSequencerRuns();
/// Whether a port listed as listed is the one named wanted: the same name, or
/// for ALSA the same without the client and port numbers at its end
/// ("Synth:Synth MIDI 1 128:0"), which may change from one session to the next.
bool SamePort(const std::string& listed, const std::string& wanted);
