#include "plugin_qt/SharedSoundFont.h"

#include <mutex>

namespace {

// What a stand-in holds: the SoundFont it stands for, a use of it held.
struct StandIn {
  SharedSoundFont* shared;
  fluid_sfont_t* loaded;
};

fluid_sfont_t* Loaded(fluid_sfont_t* standIn) { return static_cast<StandIn*>(fluid_sfont_get_data(standIn))->loaded; }

const char* StandInName(fluid_sfont_t* standIn) { return fluid_sfont_get_name(Loaded(standIn)); }

// The loaded SoundFont's own preset: its note-on makes voices on whichever
// synthesizer plays it, reading the loaded samples.
fluid_preset_t* StandInPreset(fluid_sfont_t* standIn, int bank, int program) {
  return fluid_sfont_get_preset(Loaded(standIn), bank, program);
}

void StandInIterationStart(fluid_sfont_t* standIn) { fluid_sfont_iteration_start(Loaded(standIn)); }

fluid_preset_t* StandInIterationNext(fluid_sfont_t* standIn) { return fluid_sfont_iteration_next(Loaded(standIn)); }

// FluidSynth frees a synthesizer's SoundFonts after its channels have let go
// of their presets and its voices are off; the last stand-in to go unloads.
int FreeStandIn(fluid_sfont_t* standIn) {
  auto* data = static_cast<StandIn*>(fluid_sfont_get_data(standIn));
  data->shared->Release();
  delete data;
  delete_fluid_sfont(standIn);
  return 0;
}

std::mutex gLock;                   // the uses, and gLast
SharedSoundFont* gLast = nullptr;  // the SoundFont loaded last, shared while in use

}  // namespace

SharedSoundFont* SharedSoundFont::Load(const std::string& path) {
  std::lock_guard guard(gLock);
  if (gLast && gLast->mPath == path) {
    ++gLast->mUses;
    return gLast;
  }
  auto* shared = new SharedSoundFont;
  shared->mPath = path;
  shared->mSettings = new_fluid_settings();
  if (shared->mSettings) {
    // The holder never sounds: the fewest voices and no effects.
    fluid_settings_setint(shared->mSettings, "synth.polyphony", 1);
    fluid_settings_setint(shared->mSettings, "synth.reverb.active", 0);
    fluid_settings_setint(shared->mSettings, "synth.chorus.active", 0);
    shared->mHolder = new_fluid_synth(shared->mSettings);
  }
  if (shared->mHolder) {
    const int id = fluid_synth_sfload(shared->mHolder, path.c_str(), 0);
    if (id != FLUID_FAILED) shared->mLoaded = fluid_synth_get_sfont_by_id(shared->mHolder, id);
  }
  if (!shared->mLoaded) {
    delete shared;
    return nullptr;
  }
  gLast = shared;
  return shared;
}

SharedSoundFont::~SharedSoundFont() {
  if (mHolder) delete_fluid_synth(mHolder);
  if (mSettings) delete_fluid_settings(mSettings);
}

void SharedSoundFont::Release() {
  {
    std::lock_guard guard(gLock);
    if (--mUses > 0) return;
    if (gLast == this) gLast = nullptr;
  }
  delete this;
}

int SharedSoundFont::AddTo(fluid_synth_t* synth) {
  fluid_sfont_t* standIn =
      new_fluid_sfont(StandInName, StandInPreset, StandInIterationStart, StandInIterationNext, FreeStandIn);
  if (!standIn) return FLUID_FAILED;
  {
    std::lock_guard guard(gLock);
    ++mUses;
  }
  fluid_sfont_set_data(standIn, new StandIn{this, mLoaded});
  const int id = fluid_synth_add_sfont(synth, standIn);
  if (id == FLUID_FAILED) FreeStandIn(standIn);
  return id;
}
