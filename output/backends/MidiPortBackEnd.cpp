// A MIDI output port of the ALSA sequencer or of a running JACK server: the
// default when the plug-in cannot play, or the port a user chose by name.
#include "output/CWinOutDevice.h"
#include "output/MidiPorts.h"
#include "output/OutputBackEnds.h"
#include "platform/VyrError.h"

namespace {

MIDIDevice* OpenDefault(const char*) { return new CWinOutDevice; }

std::string DefaultFailure(const std::string& error) {
  return "there is no MIDI system to play through (no ALSA sequencer and no running JACK server; error " + error + ")";
}

MIDIDevice* OpenChosen(const std::string& port, const char*) {
  try {
    return new CWinOutDevice(port);
  } catch (const VyrError&) {
    throw NoOutputError("the MIDI port \"" + port + "\" is not there (or cannot be opened).");
  }
}

std::string NoPortsText(const MidiPortList& ports) {
  if (ports.alsaRuns && ports.jackRuns)
    return "    none: the ALSA sequencer and the JACK server run, but no program on them takes MIDI";
  if (ports.alsaRuns || ports.jackRuns)
    return std::string("    none: the ") + (ports.jackRuns ? "JACK server" : "ALSA sequencer") +
           " runs, but no program on it takes MIDI";
  return "    none: no ALSA sequencer or JACK server runs";
}

SoundOffers Offers() {
  const MidiPortList ports = MidiOutputPorts();
  SoundOffers offers;
  for (const MidiPort& port : ports.ports)
    offers.offers.push_back({port.name, port.name + (port.jack ? " (JACK)" : " (ALSA)")});
  if (ports.ports.empty()) offers.noneText = NoPortsText(ports);
  return offers;
}

bool Same(const std::string& a, const std::string& b) { return a == b; }

}  // namespace

extern const OutputBackEnd kMidiPortBackEnd = {
    .line = kUsingPortText,
    .plugin = false,
    .choice = &SoundRequest::port,
    .heading = "MIDI output ports",
    .openDefault = OpenDefault,
    .defaultFailure = DefaultFailure,
    .openChosen = OpenChosen,
    .offers = Offers,
    .same = Same,
    .describe = nullptr,  // a port not offered is not there
};
