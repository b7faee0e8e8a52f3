#include "output/JackMidiOut.h"

#include <jack/midiport.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "output/ThroughPort.h"

namespace {

// Drained every process cycle (a few milliseconds): a song's opening burst of
// system exclusive messages fits many times over, and so do seconds of playing
// while the server stalls.
constexpr size_t kQueueBytes = 64 * 1024;

// The first MIDI input of another program that is not a Through port, or "".
std::string FirstPlayablePort(jack_client_t* client) {
  std::string found;
  const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
  for (const char** port = ports; port && *port; ++port) {
    if (!IsThroughPort(*port)) {
      found = *port;
      break;
    }
  }
  jack_free(ports);
  return found;
}

// The clients JACK shut down, with their queues: never closed nor freed, and
// kept reachable so that leak checkers see them as kept.
struct DeadClient {
  jack_client_t* client;
  jack_ringbuffer_t* queue;
};
std::mutex gDeadLock;
std::vector<DeadClient>& DeadClients() {
  static auto* dead = new std::vector<DeadClient>;
  return *dead;
}

void Quiet(const char*) {}

}  // namespace

void SilenceJackMessages() {
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
}

std::unique_ptr<JackMidiOut> JackMidiOut::Open(const char* clientName, const std::string& target) {
  SilenceJackMessages();
  std::unique_ptr<JackMidiOut> out(new JackMidiOut);
  out->mQueue = jack_ringbuffer_create(kQueueBytes);
  if (!out->mQueue) return nullptr;
  out->mClient = jack_client_open(clientName, JackNoStartServer, nullptr);
  if (!out->mClient) return nullptr;
  out->mPort = jack_port_register(out->mClient, clientName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_on_info_shutdown(out->mClient, OnShutdown, out.get());
  if (!out->mPort || jack_set_process_callback(out->mClient, Process, out.get()) != 0 ||
      jack_activate(out->mClient) != 0)
    return nullptr;
  if (!target.empty()) {
    if (jack_connect(out->mClient, jack_port_name(out->mPort), target.c_str()) != 0) return nullptr;
    return out;
  }
  const std::string first = FirstPlayablePort(out->mClient);
  if (!first.empty()) jack_connect(out->mClient, jack_port_name(out->mPort), first.c_str());
  return out;
}

JackMidiOut::~JackMidiOut() {
  if (mClient && mLost) {
    std::lock_guard lock(gDeadLock);
    DeadClients().push_back({mClient, mQueue});
    return;
  }
  if (mClient) jack_client_close(mClient);  // returns once no process cycle runs
  if (mQueue) jack_ringbuffer_free(mQueue);
}

void JackMidiOut::Send(const unsigned char* bytes, size_t size) {
  const uint32_t length = static_cast<uint32_t>(size);
  if (size == 0 || jack_ringbuffer_write_space(mQueue) < sizeof length + size) return;
  jack_ringbuffer_write(mQueue, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(mQueue, reinterpret_cast<const char*>(bytes), size);
}

void JackMidiOut::OnShutdown(jack_status_t, const char*, void* self) {
  static_cast<JackMidiOut*>(self)->mLost = true;
}

int JackMidiOut::Process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiOut*>(arg);
  void* buffer = jack_port_get_buffer(self->mPort, frames);
  jack_midi_clear_buffer(buffer);
  bool tookOne = false;
  uint32_t length;
  while (jack_ringbuffer_peek(self->mQueue, reinterpret_cast<char*>(&length), sizeof length) == sizeof length &&
         jack_ringbuffer_read_space(self->mQueue) >= sizeof length + length) {
    jack_midi_data_t* place = jack_midi_event_reserve(buffer, 0, length);
    // What does not fit in this cycle goes in the next; a message too long for
    // any cycle is dropped rather than holding up the rest.
    if (!place && tookOne) break;
    jack_ringbuffer_read_advance(self->mQueue, sizeof length);
    if (place)
      jack_ringbuffer_read(self->mQueue, reinterpret_cast<char*>(place), length);
    else
      jack_ringbuffer_read_advance(self->mQueue, length);
    tookOne = true;
  }
  return 0;
}
