/*
 * Puts the outcome of a load into English for the user. The reason functions give a bare clause,
 * which CannotOpenMessage sets between the quoted path and the full stop. A raised error comes in
 * through LoadErrorMessage, a load that returned through LoadProblemMessage.
 */
#include "songload/LoadMessages.h"

#include <cstring>
#include <new>

#include "platform/LFileStream.h"
#include "platform/VyrError.h"
#include "song/LoadFault.h"
#include "song/TempoMap.h"

namespace {
std::string Quoted(const char* path) { return "\"" + std::string(path) + "\""; }

std::string FaultReason(LoadFault fault) {
  switch (fault) {
    case LoadFault::kTooManyTracks:
      return "it has more than 96 tracks";
    case LoadFault::kNoStatusAtTrackStart:
      return "a track starts with running status, so its first event has no status byte";
    case LoadFault::kDateBeyondLimit:
      return "its delta times add up to more than 2147483647 ticks, later than any song can last";
  }
  // Reached by a fault value that has no case above.
  return "error asrt";
}
}  // namespace

std::string OpenErrorReason(int openError) {
  switch (openError) {
    case kOpenErrNamedPipe:
      return "it is a named pipe, not a file";
    case kOpenErrDevice:
      return "it is a device, not a file";
    case kOpenErrNotRegular:
      return "it is not a regular file";
    default:
      // The returned string copies the text at once, since strerror may reuse its buffer.
      return std::strerror(openError);
  }
}

std::string LoadErrorReason(const std::exception& raised) {
  // Tested first, so a LoadFaultError keeps its own wording even where a broader type below would
  // match too.
  if (const auto* fault = dynamic_cast<const LoadFaultError*>(&raised)) return FaultReason(fault->Fault());
  if (dynamic_cast<const std::bad_alloc*>(&raised)) return "there is not enough memory";
  if (const auto* code = dynamic_cast<const VyrError*>(&raised)) return std::string("error ") + code->what();
  return raised.what();
}

std::string CannotOpenMessage(const char* path, const std::string& reason) {
  return Quoted(path) + " cannot be opened: " + reason + ".";
}

std::string LoadErrorMessage(const char* path, const std::exception& raised) {
  return CannotOpenMessage(path, LoadErrorReason(raised));
}

std::string NotMidiMessage(const char* path) { return Quoted(path) + " is not a MIDI file."; }

std::string UnplayableDivisionMessage(const char* path) {
  return Quoted(path) + " cannot be played: its time division is zero, so no note can be timed.";
}

// The order matters: an unopened or non-MIDI file still leaves a song with division 0, which the
// last test alone would report as a zero time division. A null song skips that test.
std::string LoadProblemMessage(const char* path, const SongLoadResult& loaded) {
  if (!loaded.opened) return CannotOpenMessage(path, OpenErrorReason(loaded.openErrno));
  if (loaded.readResult == kSmfErrNotMidi) return NotMidiMessage(path);
  if (loaded.song && !tempo::IsUsableDivision(loaded.song->GetDivision())) return UnplayableDivisionMessage(path);
  return {};
}
