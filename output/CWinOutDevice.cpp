#include "output/CWinOutDevice.h"

#include <RtMidi.h>

#include <string>

#include "output/JackMidiOut.h"
#include "output/MidiPorts.h"
#include "output/ThroughPort.h"
#include "platform/VyrError.h"

namespace {

constexpr const char* kClientName = "vyrplayer";

void NoteFailure(RtMidiError::Type, const std::string&, void* userData) {
  *static_cast<bool*>(userData) = true;
}

// Once open, errors of the output are not reported anywhere, and RtMidi must
// not print on the timer thread.
void IgnoreError(RtMidiError::Type, const std::string&, void*) {}

// The ALSA sequencer's port named portName, else (portName empty) its default
// output; null when there is none.
std::unique_ptr<RtMidiOut> OpenAlsaOutput(const std::string& portName = {}) {
  std::unique_ptr<RtMidiOut> out;
  if (!AlsaSequencerRuns()) return nullptr;
  try {
    out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
  } catch (const RtMidiError&) {
    return nullptr;  // the sequencer went meanwhile
  }
  // Catch every report while opening: warnings included, nothing is printed.
  bool failed = false;
  out->setErrorCallback(NoteFailure, &failed);
  const unsigned int count = out->getPortCount();
  unsigned int port = count;
  for (unsigned int i = 0; i < count && !failed; ++i) {
    const std::string name = out->getPortName(i);
    if (portName.empty() ? !IsThroughPort(name) : SamePort(name, portName)) {
      port = i;
      break;
    }
  }
  if (!portName.empty() && port == count) failed = true;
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
  mAlsaOut = OpenAlsaOutput();
  if (!mAlsaOut) mJackOut = JackMidiOut::Open(kClientName);
  if (!mAlsaOut && !mJackOut) throw VyrError(-1);
}

CWinOutDevice::CWinOutDevice(const std::string& portName) {
  mAlsaOut = OpenAlsaOutput(portName);
  if (!mAlsaOut) mJackOut = JackMidiOut::Open(kClientName, portName);
  if (!mAlsaOut && !mJackOut) throw VyrError(-1);
}

CWinOutDevice::~CWinOutDevice() = default;

void CWinOutDevice::ProcessMessage(const void* dataPtr, int32_t dataLen) {
  if (dataLen <= 0) return;
  // Both copy the bytes (ALSA encodes them, JACK queues them for its process
  // cycle), so the caller's buffer may go as soon as this returns.
  const auto* bytes = static_cast<const unsigned char*>(dataPtr);
  if (mAlsaOut)
    mAlsaOut->sendMessage(bytes, static_cast<size_t>(dataLen));
  else if (mJackOut)
    mJackOut->Send(bytes, static_cast<size_t>(dataLen));
}

bool CWinOutDevice::OutputLost() { return mJackOut && mJackOut->Lost(); }
