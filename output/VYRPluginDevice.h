#pragma once
// The player's side of the output plug-in interface: loads a plug-in library,
// binds its five entry points (and the optional ones it has) and forwards the
// engine's messages to it.
#include <string>

#include "output/MIDIDevice.h"
#include "output/VYRPlugin.h"
#include "platform/VyrError.h"

/// The dynamic loader refused the library; it gives no error number of its own.
constexpr int32_t kErrPluginLoad = FourCharCode('d', 'l', 'o', 'p');

/// A refused plug-in: the code says why (kErrPluginLoad, kErrNilPointer for a
/// missing entry point, or the create result), what() gives the reason as text
/// for the user, with the loader's own words where it had some.
class VYRPluginError : public VyrError {
 public:
  VYRPluginError(int32_t code, std::string reason);
  const char* what() const noexcept override { return mReason.c_str(); }

 private:
  std::string mReason;
};

class VYRPluginDevice : public MIDIDevice {
 public:
  /// Loads the library dllFileName (a "NAME.DLL" is looked for as "libNAME.so"
  /// by its full path beside the program, then in ../lib/vyrplayer from there;
  /// only when neither holds it, along the library path and the program's
  /// RUNPATH; never in the current directory), binds the five entry points
  /// and calls VYRP_Create.
  /// Throws VYRPluginError; a refused plug-in leaves nothing loaded, and its
  /// VYRP_Create is never called when an entry point is missing. With
  /// soundFontPath, VYRP_CreateWithSoundFont is called instead, and its
  /// absence refuses the plug-in (kErrNilPointer).
  VYRPluginDevice(void* hInstance, const char* dllFileName, const char* soundFontPath = nullptr);
  /// VYRP_Destroy once, then the record is freed and the library unloaded.
  ~VYRPluginDevice() override;
  VYRPluginDevice(const VYRPluginDevice&) = delete;
  VYRPluginDevice& operator=(const VYRPluginDevice&) = delete;

  /// Forwarded to VYRP_ProcessMessage.
  void ProcessMessage(const void* dataPtr, int32_t dataLen) override;
  /// Forwarded to VYRP_ResetAll.
  void ResetAll() override;
  /// Forwarded to VYRP_Task.
  void Task() override;
  /// Forwarded to VYRP_OutputLost when the plug-in has it; false otherwise.
  bool OutputLost() override;
  /// Forwarded to VYRP_SetSongGain when the plug-in has it; false otherwise.
  bool SetSongGain(double gainDb, bool glide) override;

  /// The file the loader is given for dllFileName: "VYRQT.DLL" (any case of
  /// ".dll") becomes "libVYRQT.so"; other names are kept.
  static std::string LibraryFileName(const char* dllFileName);

 protected:
  /// Binds the five entry points in order; throws at the first missing one.
  void GetProcs();
  /// The entry point procName; throws VYRPluginError(kErrNilPointer) when absent.
  void* Get1Proc(const char* procName);

 private:
  void Unload();

  VYRP_CreateProc mCreateProc = nullptr;
  VYRP_DestroyProc mDestroyProc = nullptr;
  VYRP_ProcessMessageProc mProcessMessageProc = nullptr;
  VYRP_ResetAllProc mResetAllProc = nullptr;
  VYRP_TaskProc mTaskProc = nullptr;
  VYRP_OutputLostProc mOutputLostProc = nullptr;  // optional
  VYRP_SetSongGainProc mSetSongGainProc = nullptr;  // optional
  VYRP* mInstance = nullptr;
  void* mLibrary = nullptr;
};
