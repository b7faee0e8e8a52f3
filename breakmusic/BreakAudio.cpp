#include "breakmusic/BreakAudio.h"

#include <fluidsynth.h>

#include <atomic>
#include <cstring>

#include "breakmusic/BreakMix.h"
#include "plugin_qt/AudioDrivers.h"

namespace {
// What the offline synthesizer renders at; a driver may run at its own (JACK's).
constexpr double kPreferredRate = 48000;

// Each driver tried before one opens complains on the terminal; the player
// says itself what matters. FluidSynth's log functions are one set per
// process: the plug-in's watch for a lost JACK server still hears its line.
fluid_log_function_t gPreviousError = nullptr;
void PassOnOnlyALostServer(int level, const char* message, void* data) {
  if (message && std::strstr(message, "Lost the connection to the JACK server") && gPreviousError &&
      gPreviousError != fluid_default_log_function)
    gPreviousError(level, message, data);
}
}  // namespace

struct BreakAudio::Driver {
  BreakMix* mix = nullptr;
  std::atomic<double> rate{kPreferredRate};
  fluid_settings_t* settings = nullptr;
  fluid_audio_driver_t* driver = nullptr;

  ~Driver() {
    if (driver) delete_fluid_audio_driver(driver);
    if (settings) delete_fluid_settings(settings);
  }

  static int Cycle(void* data, int len, int /*nfx*/, float* /*fx*/[], int nout, float* out[]) {
    auto* self = static_cast<Driver*>(data);
    if (nout < 2 || !out[0] || !out[1]) return FLUID_FAILED;
    self->mix->Pull(self->rate, len, out[0], out[1]);
    return FLUID_OK;
  }
};

BreakAudio::BreakAudio(std::unique_ptr<Driver> driver) : mDriver(std::move(driver)) {}
BreakAudio::~BreakAudio() = default;

std::unique_ptr<BreakAudio> BreakAudio::Open(BreakMix& mix, const std::string& clientName) {
  auto driver = std::make_unique<Driver>();
  driver->mix = &mix;
  driver->settings = new_fluid_settings();
  if (!driver->settings) return nullptr;
  fluid_settings_setnum(driver->settings, "synth.sample-rate", kPreferredRate);
  fluid_settings_setint(driver->settings, "audio.jack.autoconnect", 1);
  fluid_settings_setstr(driver->settings, "audio.jack.id", clientName.c_str());
  const auto open = [&] { return new_fluid_audio_driver2(driver->settings, Driver::Cycle, driver.get()); };
  gPreviousError = fluid_set_log_function(FLUID_ERR, PassOnOnlyALostServer, nullptr);
  const fluid_log_function_t previousWarning = fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  driver->driver = open();
  for (const char* name : kAudioDrivers) {
    if (driver->driver) break;
    if (fluid_settings_str_equal(driver->settings, "audio.driver", name)) continue;  // tried first
    if (fluid_settings_setstr(driver->settings, "audio.driver", name) == FLUID_OK) driver->driver = open();
  }
  fluid_set_log_function(FLUID_WARN, previousWarning, nullptr);
  fluid_set_log_function(FLUID_ERR, gPreviousError, nullptr);
  if (!driver->driver) return nullptr;
  // The JACK driver puts the server's rate into the settings as it opens;
  // cycles before this line play the fade's silence.
  double rate = kPreferredRate;
  fluid_settings_getnum(driver->settings, "synth.sample-rate", &rate);
  driver->rate = rate;
  return std::unique_ptr<BreakAudio>(new BreakAudio(std::move(driver)));
}
