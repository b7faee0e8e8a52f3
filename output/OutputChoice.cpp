#include "output/OutputChoice.h"

#include <cstdlib>
#include <string>

#include "output/CWinOutDevice.h"
#include "output/JackMidiOut.h"
#include "output/SoundFonts.h"
#include "output/VYRPluginDevice.h"
#include "platform/VyrError.h"

void LeaveAMissingJackServerMissing() { setenv("JACK_NO_START_SERVER", "1", 0); }

OutputChoice ChooseOutputDevice(const char* pluginFileName) {
  SilenceJackMessages();  // the plug-in's audio may go to JACK as well
  std::string pluginFailure;
  try {
    return {new VYRPluginDevice(nullptr, pluginFileName), kUsingPluginText, true};
  } catch (const VyrError& e) {
    pluginFailure = e.what();
  }
  try {
    return {new CWinOutDevice, kUsingPortText, false};
  } catch (const VyrError& e) {
    throw NoOutputError("there is no MIDI output. The synthesizer plug-in could not be used (" + pluginFailure +
                        "), and there is no MIDI system to play through (no ALSA sequencer and no running "
                        "JACK server; error " + e.what() + ").");
  }
}

OutputChoice OpenOutput(const SoundRequest& request, const char* pluginFileName) {
  if (request.IsDefault()) return ChooseOutputDevice(pluginFileName);
  if (!request.port.empty()) {
    try {
      return {new CWinOutDevice(request.port), kUsingPortText, false};
    } catch (const VyrError&) {
      throw NoOutputError("the MIDI port \"" + request.port + "\" is not there (or cannot be opened).");
    }
  }
  const std::string problem = SoundFontProblem(request.soundFont);
  if (!problem.empty())
    throw NoOutputError("the SoundFont " + request.soundFont + " cannot be used: " + problem + ".");
  SilenceJackMessages();
  try {
    return {new VYRPluginDevice(nullptr, pluginFileName, request.soundFont.c_str()), kUsingPluginText, true};
  } catch (const VyrError& e) {
    throw NoOutputError("the synthesizer could not play the SoundFont " + request.soundFont + " (" + e.what() + ").");
  }
}
