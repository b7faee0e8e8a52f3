#include "output/OutputChoice.h"

#include <cstdlib>
#include <string>

#include "output/CWinOutDevice.h"
#include "output/VYRPluginDevice.h"
#include "platform/VyrError.h"

void LeaveAMissingJackServerMissing() { setenv("JACK_NO_START_SERVER", "1", 0); }

OutputChoice ChooseOutputDevice(const char* pluginFileName) {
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
