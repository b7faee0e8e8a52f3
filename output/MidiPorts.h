#pragma once
// The MIDI output ports a user can play through instead of the synthesizer:
// the ALSA sequencer's and a running JACK server's (never started for this).
#include <string>
#include <vector>

struct MidiPort {
  std::string name;  // as the system names it; what a choice stores
  bool jack;         // a JACK port, else an ALSA sequencer port
};

/// The ports that take MIDI: the ALSA sequencer's first, then JACK's; the
/// player's own are left out. Empty when neither system runs.
std::vector<MidiPort> MidiOutputPorts();
/// Whether a port listed as listed is the one named wanted: the same name, or
/// for ALSA the same without the client and port numbers at its end
/// ("Synth:Synth MIDI 1 128:0"), which may change from one session to the next.
bool SamePort(const std::string& listed, const std::string& wanted);
