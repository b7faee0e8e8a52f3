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

// The clients JACK shut down, with what their callbacks reach: never closed
// nor freed, and kept reachable so that leak checkers see them as kept.
struct DeadClient {
  jack_client_t* client;
  JackMidiOut::Link* link;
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
  Link& link = *out->mLink;
  link.queue = jack_ringbuffer_create(kQueueBytes);
  if (!link.queue) return nullptr;
  out->mClient = jack_client_open(clientName, JackNoStartServer, nullptr);
  if (!out->mClient) return nullptr;
  link.port = jack_port_register(out->mClient, clientName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_on_info_shutdown(out->mClient, OnShutdown, &link);
  if (!link.port || jack_set_process_callback(out->mClient, Process, &link) != 0 ||
      jack_activate(out->mClient) != 0)
    return nullptr;
  if (!target.empty()) {
    if (jack_connect(out->mClient, jack_port_name(link.port), target.c_str()) != 0) return nullptr;
    return out;
  }
  const std::string first = FirstPlayablePort(out->mClient);
  if (!first.empty()) jack_connect(out->mClient, jack_port_name(link.port), first.c_str());
  return out;
}

JackMidiOut::~JackMidiOut() {
  if (mClient && mLink->lost) {
    std::lock_guard lock(gDeadLock);
    DeadClients().push_back({mClient, mLink.release()});
    return;
  }
  if (mClient) jack_client_close(mClient);  // returns once no process cycle runs
  if (mLink->queue) jack_ringbuffer_free(mLink->queue);
}

void JackMidiOut::Send(const unsigned char* bytes, size_t size) {
  jack_ringbuffer_t* queue = mLink->queue;
  const uint32_t length = static_cast<uint32_t>(size);
  if (size == 0 || jack_ringbuffer_write_space(queue) < sizeof length + size) return;
  jack_ringbuffer_write(queue, reinterpret_cast<const char*>(&length), sizeof length);
  jack_ringbuffer_write(queue, reinterpret_cast<const char*>(bytes), size);
}

void JackMidiOut::OnShutdown(jack_status_t, const char*, void* link) { static_cast<Link*>(link)->lost = true; }

int JackMidiOut::Process(jack_nframes_t frames, void* arg) {
  const Link& link = *static_cast<const Link*>(arg);
  void* buffer = jack_port_get_buffer(link.port, frames);
  jack_midi_clear_buffer(buffer);
  bool tookOne = false;
  uint32_t length;
  while (jack_ringbuffer_peek(link.queue, reinterpret_cast<char*>(&length), sizeof length) == sizeof length &&
         jack_ringbuffer_read_space(link.queue) >= sizeof length + length) {
    jack_midi_data_t* place = jack_midi_event_reserve(buffer, 0, length);
    // What does not fit in this cycle goes in the next; a message too long for
    // any cycle is dropped rather than holding up the rest.
    if (!place && tookOne) break;
    jack_ringbuffer_read_advance(link.queue, sizeof length);
    if (place)
      jack_ringbuffer_read(link.queue, reinterpret_cast<char*>(place), length);
    else
      jack_ringbuffer_read_advance(link.queue, length);
    tookOne = true;
  }
  return 0;
}
