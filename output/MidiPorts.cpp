/*
 * Lists the ALSA and JACK ports that accept MIDI, and decides whether two port names mean the same
 * port. The listing asks each system in turn through a short-lived client, ALSA first. A system
 * that does not answer leaves its flag false and adds no ports, so the other is still listed.
 */
#include "output/MidiPorts.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <RtMidi.h>

#include <cctype>
#include <memory>

namespace {

constexpr const char* kListerName = "vyrplayer-ports";
constexpr const char* kOwnName = "vyrplayer";

void Ignore(RtMidiError::Type, const std::string&, void*) {}

// The name without a trailing " client:port".
std::string WithoutNumbers(const std::string& name) {
  // "Synth MIDI 1 128:0" has the tail "128:0" and becomes "Synth MIDI 1". A tail such as "1", ":0"
  // or "128:" is no number pair, so the name stays whole.
  const size_t space = name.find_last_of(' ');
  if (space == std::string::npos) return name;
  const std::string tail = name.substr(space + 1);
  const size_t colon = tail.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == tail.size()) return name;
  for (size_t i = 0; i < tail.size(); ++i)
    if (i != colon && !std::isdigit(static_cast<unsigned char>(tail[i]))) return name;
  return name.substr(0, space);
}

// A prefix test, so it also covers kListerName and JACK's "client:port" names that start this way.
bool IsOurs(const std::string& name) { return name.rfind(kOwnName, 0) == 0; }

}  // namespace

bool SamePort(const std::string& listed, const std::string& wanted) {
  return listed == wanted || WithoutNumbers(listed) == WithoutNumbers(wanted);
}

bool AlsaSequencerRuns() {
  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) return false;
  snd_seq_close(seq);
  return true;
}

MidiPortList MidiOutputPorts() {
  MidiPortList list;
  if (AlsaSequencerRuns()) {
    try {
      RtMidiOut alsa(RtMidi::LINUX_ALSA, kListerName);
      list.alsaRuns = true;
      alsa.setErrorCallback(Ignore, nullptr);
      for (unsigned int i = 0, n = alsa.getPortCount(); i < n; ++i) {
        const std::string name = alsa.getPortName(i);
        // RtMidi gives an empty name for a port that vanished after the count was taken.
        if (!name.empty() && !IsOurs(name)) list.ports.push_back({name, false});
      }
    } catch (const RtMidiError&) {
      // the sequencer went meanwhile
    }
  }
  if (jack_client_t* client = jack_client_open(kListerName, JackNoStartServer, nullptr)) {
    list.jackRuns = true;
    const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    for (const char** name = names; name && *name; ++name)
      if (!IsOurs(*name)) list.ports.push_back({*name, true});
    jack_free(names);
    jack_client_close(client);
  }
  return list;
}
