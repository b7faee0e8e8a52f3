/*
 * Picks the MIDI output by trying to construct each device, the plug-in first and the system port
 * second. A VyrError from a constructor means that device cannot be used. When both fail, the
 * NoOutputError thrown carries both reasons.
 */
#include "app/OutputChoice.h"

#include "output/CWinOutDevice.h"
#include "output/VYRPluginDevice.h"
#include "platform/VyrError.h"

OutputChoice ChooseOutputDevice(const char* pluginFileName) {
  std::string pluginFailure;
  try {
    return {new VYRPluginDevice(nullptr, pluginFileName), QString::fromLatin1(kUsingPluginText)};
  } catch (const VyrError& e) {
    pluginFailure = e.what();
  }
  try {
    return {new CWinOutDevice, QString::fromLatin1(kUsingPortText)};
  } catch (const VyrError& e) {
    throw NoOutputError("there is no MIDI output. The synthesizer plug-in could not be used (" + pluginFailure +
                        "), and there is no MIDI system to play through (no ALSA sequencer and no running "
                        "JACK server; error " + e.what() + ").");
  }
}
