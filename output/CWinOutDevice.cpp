#include "output/CWinOutDevice.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <string>

#include "platform/VyrError.h"

namespace {

constexpr const char* kClientName = "vyrplayer";

void NoteFailure(RtMidiError::Type, const std::string&, void* userData) {
  *static_cast<bool*>(userData) = true;
}

// Once open, errors of the output are not reported anywhere, and RtMidi must
// not print on the timer thread.
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

bool IsThroughPort(const std::string& name) { return name.find("Through") != std::string::npos; }

// RtMidi's JACK output only warns when no server runs (and leaks on every
// retry), so the server is asked first. It is never started.
bool JackServerRuns() {
  jack_client_t* probe = jack_client_open(kClientName, JackNoStartServer, nullptr);
  if (!probe) return false;
  jack_client_close(probe);
  return true;
}

// The default output on one API, or null when that API has no usable system.
std::unique_ptr<RtMidiOut> OpenDefaultOutput(RtMidi::Api api) {
  std::unique_ptr<RtMidiOut> out;
  try {
    out = std::make_unique<RtMidiOut>(api, kClientName);
  } catch (const RtMidiError&) {
    return nullptr;  // RtMidi throws for a missing ALSA sequencer
  }
  // Catch every report while opening: warnings included, nothing is printed.
  bool failed = false;
  out->setErrorCallback(NoteFailure, &failed);
  const unsigned int count = out->getPortCount();
  unsigned int port = count;
  for (unsigned int i = 0; i < count && !failed; ++i) {
    if (!IsThroughPort(out->getPortName(i))) {
      port = i;
      break;
    }
  }
  if (!failed) {
    if (port < count)
      out->openPort(port, kClientName);
    else
      out->openVirtualPort(kClientName);
  }
  out->setErrorCallback(IgnoreError, nullptr);
  if (failed) return nullptr;
  return out;
}

}  // namespace

CWinOutDevice::CWinOutDevice() {
  // RtMidi 5 refuses ALSA when the sequencer is missing even if JACK runs, so
  // JACK is tried on its own.
  mOutHandle = OpenDefaultOutput(RtMidi::LINUX_ALSA);
  if (!mOutHandle && JackServerRuns()) mOutHandle = OpenDefaultOutput(RtMidi::UNIX_JACK);
  if (!mOutHandle) throw VyrError(-1);
}

CWinOutDevice::~CWinOutDevice() = default;

void CWinOutDevice::ProcessMessage(const void* dataPtr, int32_t dataLen) {
  if (!mOutHandle || dataLen <= 0) return;
  // RtMidi copies the bytes (ALSA encodes them, JACK queues them for its
  // process cycle), so the caller's buffer may go as soon as this returns.
  mOutHandle->sendMessage(static_cast<const unsigned char*>(dataPtr), static_cast<size_t>(dataLen));
}
