/*
 * Holds the table of back ends and finds the one a request chooses; if several fields were filled,
 * the earliest row would win.
 */
#include "output/OutputBackEnds.h"

// Each defined in its own file of output/backends/.
extern const OutputBackEnd kPluginBackEnd;
extern const OutputBackEnd kMidiPortBackEnd;

const std::vector<const OutputBackEnd*>& OutputBackEnds() {
  static const std::vector<const OutputBackEnd*> table = {
      &kPluginBackEnd,
      &kMidiPortBackEnd,
  };
  return table;
}

const OutputBackEnd* BackEndOf(const SoundRequest& request) {
  for (const OutputBackEnd* backEnd : OutputBackEnds())
    if (!(request.*backEnd->choice).empty()) return backEnd;
  return nullptr;
}
