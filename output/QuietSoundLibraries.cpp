/*
 * Replaces the process-wide message handlers of ALSA and JACK with empty functions, so whatever
 * they report is discarded.
 */
#include "output/QuietSoundLibraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

namespace {
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}
}  // namespace

void QuietSoundLibraries() {
  snd_lib_error_set_handler(SilentAlsa);
  jack_set_error_function(SilentJack);
  jack_set_info_function(SilentJack);
}
