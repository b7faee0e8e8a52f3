/*
 * Turns a plug-in name into a library path, loads that library and drives it through function
 * pointers looked up by name. The constructor does the work in a fixed order: dlopen, the host's
 * record, the entry points, then the create call. Messages, resets and background passes then go
 * straight through the bound pointers with that record. The pointers lead into the loaded library,
 * so they are good only until Unload closes it, which is the last step of both a failed
 * construction and destruction.
 */
#include "output/VYRPluginDevice.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>

VYRPluginError::VYRPluginError(int32_t code, std::string reason)
    : VyrError(code), mReason(std::move(reason)) {}

namespace {

// dlerror hands over its text once and then forgets it, so it is read a single time here and
// copied into a string before another loader call can replace it.
std::string LoaderText(const char* fallback) {
  const char* text = dlerror();
  return text ? text : fallback;
}

bool EndsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = name.substr(name.size() - 4);
  // tolower is undefined for negative values, hence the casts: a plain char above 127 may be
  // negative.
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'd' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'l' &&
         std::tolower(static_cast<unsigned char>(tail[3])) == 'l';
}

template <typename Proc>
Proc As(void* symbol) {
  return reinterpret_cast<Proc>(symbol);
}

// The folder of the running program, or "" when it cannot be told.
std::string ProgramFolder() {
  // With an error_code the lookup reports failure instead of throwing, and PluginPath then falls
  // back to the bare name.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// A bare library name is the program's own plug-in: taken by its full path
// from beside the program (the build tree) or ../lib/vyrplayer (installed),
// so that no library path (LD_LIBRARY_PATH) puts another in its place. Only
// when neither has it does the loader search for the name.
std::string PluginPath(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  const std::string folder = ProgramFolder();
  if (folder.empty()) return fileName;
  // Existence alone decides: a candidate that is present but cannot be loaded is still returned,
  // so its load error is reported rather than hidden by another copy.
  for (const std::string& candidate : {folder + "/" + fileName, folder + "/../lib/vyrplayer/" + fileName})
    if (access(candidate.c_str(), F_OK) == 0) return candidate;
  return fileName;
}

}  // namespace

std::string VYRPluginDevice::LibraryFileName(const char* dllFileName) {
  const std::string name = dllFileName ? dllFileName : "";
  if (name.find('/') != std::string::npos || !EndsWithDll(name)) return name;
  return "lib" + name.substr(0, name.size() - 4) + ".so";
}

VYRPluginDevice::VYRPluginDevice(void* hInstance, const char* dllFileName, const char* soundFontPath) {
  const std::string fileName = LibraryFileName(dllFileName);
  mLibrary = dlopen(PluginPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  // Thrown before the try block, since there is neither a record nor a library to release yet.
  if (!mLibrary) throw VYRPluginError(kErrPluginLoad, LoaderText("cannot load the plug-in"));

  mInstance = new VYRP{hInstance, this, nullptr};
  try {
    GetProcs();
    int result = 0;
    if (soundFontPath) {
      const auto createWith = As<VYRP_CreateWithSoundFontProc>(dlsym(mLibrary, "VYRP_CreateWithSoundFont"));
      if (!createWith) throw VYRPluginError(kErrNilPointer, fileName + " cannot be given a SoundFont");
      result = createWith(mInstance, soundFontPath);
    } else {
      result = mCreateProc(mInstance);
    }
    // Only the low 16 bits count, read as signed: 0x10000 gives 0 and is success, 0xFFFF gives -1
    // and becomes the error code.
    const auto low = static_cast<int16_t>(result & 0xFFFF);
    if (low != 0)
      throw VYRPluginError(low, fileName + ": VYRP_Create answered " + std::to_string(low));
  } catch (...) {
    // Nothing is left behind, and a failed create is not followed by destroy.
    Unload();
    throw;
  }
}

VYRPluginDevice::~VYRPluginDevice() {
  // Destroy comes first because it needs both the record and the library's code. A constructor
  // that threw never gets here, so the pointer is bound.
  mDestroyProc(mInstance);
  Unload();
}

void VYRPluginDevice::Unload() {
  delete mInstance;
  mInstance = nullptr;
  dlclose(mLibrary);
  mLibrary = nullptr;
}

void VYRPluginDevice::GetProcs() {
  mCreateProc = As<VYRP_CreateProc>(Get1Proc("VYRP_Create"));
  mDestroyProc = As<VYRP_DestroyProc>(Get1Proc("VYRP_Destroy"));
  mProcessMessageProc = As<VYRP_ProcessMessageProc>(Get1Proc("VYRP_ProcessMessage"));
  mResetAllProc = As<VYRP_ResetAllProc>(Get1Proc("VYRP_ResetAll"));
  mTaskProc = As<VYRP_TaskProc>(Get1Proc("VYRP_Task"));
  // Looked up without Get1Proc, so an absent optional entry leaves null instead of refusing the
  // plug-in; the callers below test for it.
  mOutputLostProc = As<VYRP_OutputLostProc>(dlsym(mLibrary, "VYRP_OutputLost"));
  mSetSongGainProc = As<VYRP_SetSongGainProc>(dlsym(mLibrary, "VYRP_SetSongGain"));
}

void* VYRPluginDevice::Get1Proc(const char* procName) {
  dlerror();  // a stale text must not be taken for this lookup's
  void* proc = dlsym(mLibrary, procName);
  if (!proc)
    throw VYRPluginError(kErrNilPointer,
                         LoaderText((std::string(procName) + " is missing").c_str()));
  return proc;
}

void VYRPluginDevice::ProcessMessage(const void* dataPtr, int32_t dataLen) {
  mProcessMessageProc(mInstance, const_cast<void*>(dataPtr), dataLen);
}

void VYRPluginDevice::ResetAll() { mResetAllProc(mInstance); }

void VYRPluginDevice::Task() { mTaskProc(mInstance); }

bool VYRPluginDevice::OutputLost() { return mOutputLostProc && mOutputLostProc(mInstance) != 0; }

bool VYRPluginDevice::SetSongGain(double gainDb, bool glide) {
  return mSetSongGainProc && mSetSongGainProc(mInstance, gainDb, glide ? 1 : 0) == 0;
}
