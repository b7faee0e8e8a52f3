#pragma once
// The sound vyrplay's command line chose (--soundfont, --port): set by main
// before any thread starts, read wherever an output is opened.
#include "output/OutputChoice.h"

inline SoundRequest& ChosenSound() {
  static SoundRequest chosen;
  return chosen;
}
