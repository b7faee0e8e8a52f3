/*
 * Turns a request into an open device: a filled field goes to its back end alone, while an empty
 * request tries each default in table order until one opens.
 */
#include "output/OutputChoice.h"

#include <cstdlib>
#include <string>

#include "output/OutputBackEnds.h"
#include "platform/VyrError.h"

void LeaveAMissingJackServerMissing() { setenv("JACK_NO_START_SERVER", "1", 0); }

OutputChoice ChooseOutputDevice(const char* pluginFileName) {
  std::string failures;
  for (const OutputBackEnd* backEnd : OutputBackEnds()) {
    try {
      return {backEnd->openDefault(pluginFileName), backEnd->line, backEnd->plugin};
    } catch (const VyrError& e) {
      // Only a VyrError leads on to the next back end; other exceptions leave at once. Failures A
      // and B read "A, and B".
      failures += (failures.empty() ? "" : ", and ") + backEnd->defaultFailure(e.what());
    }
  }
  throw NoOutputError("there is no MIDI output. " + failures + ".");
}

bool SoundRequest::IsDefault() const { return BackEndOf(*this) == nullptr; }

OutputChoice OpenOutput(const SoundRequest& request, const char* pluginFileName) {
  const OutputBackEnd* backEnd = BackEndOf(request);
  if (!backEnd) return ChooseOutputDevice(pluginFileName);
  return {backEnd->openChosen(request.*backEnd->choice, pluginFileName), backEnd->line, backEnd->plugin};
}
