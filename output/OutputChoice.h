#pragma once
// The choice of the output device at start-up, shared by the window player and
// the terminal player: the synthesizer plug-in when it loads and starts, else
// the system's MIDI port.
#include <stdexcept>
#include <string>

class MIDIDevice;

/// What the player says about each output.
inline const char* const kUsingPluginText = "(Using QUICKTIME Music)";
inline const char* const kUsingPortText = "(Using std Win32 Midi)";
/// What the player says when the output went away while playing.
inline const char* const kOutputLostText = "The song stopped: the output has gone (its sound server ended).";

/// Neither output could be made; what() says why for the user, the plug-in's
/// own reason included, since the player would have no sound at all.
class NoOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OutputChoice {
  MIDIDevice* device;  // new, owned by the caller
  const char* line;    // kUsingPluginText or kUsingPortText
  bool plugin;         // the plug-in was taken
};

/// Keeps libjack from starting a JACK server when none runs: the plug-in's
/// FluidSynth opens its client without JackNoStartServer. It changes the
/// environment, so a program calls it first thing in main, before any thread
/// starts (the plug-in's own fallback, as it loads, then finds it set and
/// changes nothing). A user's own setting stays.
void LeaveAMissingJackServerMissing();

/// Tries each back end's default in the table's order (OutputBackEnds.h): the
/// plug-in pluginFileName, then, when it is refused with an error code, the
/// MIDI port. Throws NoOutputError when every one fails.
OutputChoice ChooseOutputDevice(const char* pluginFileName = "VYRQT.DLL");

/// The sound a user chose: a SoundFont for the synthesizer plug-in, or a MIDI
/// output port by name (see output/MidiPorts.h); one field per back end, at
/// most one of them filled. None: the default above.
struct SoundRequest {
  std::string soundFont;
  std::string port;
  /// No back end's field filled.
  bool IsDefault() const;
  bool operator==(const SoundRequest&) const = default;
};

/// The output request names: the default (ChooseOutputDevice) when it names
/// nothing, else exactly the SoundFont or the port it names, never another in
/// its place. Throws NoOutputError saying in words why it cannot be used.
OutputChoice OpenOutput(const SoundRequest& request, const char* pluginFileName = "VYRQT.DLL");
