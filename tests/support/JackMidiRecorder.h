#pragma once
// A JACK client with MIDI inputs that keeps every event it receives, for tests
// of what reaches a MIDI port. Header-only; users link libjack.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Each event is kept with the input it came on. The process thread only writes preallocated slots.
class MidiRecorder {
 public:
  struct Event {
    int port;
    std::vector<unsigned char> bytes;
  };

  explicit MidiRecorder(const std::vector<std::string>& portNames) {
    mClient = jack_client_open("recorder", JackNoStartServer, nullptr);
    if (!mClient) return;
    for (const std::string& name : portNames)
      mPorts.push_back(jack_port_register(mClient, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
    jack_set_process_callback(mClient, Process, this);
    jack_activate(mClient);
  }
  ~MidiRecorder() {
    if (mClient) jack_client_close(mClient);
  }

  bool Ok() const { return mClient != nullptr; }
  jack_client_t* Client() const { return mClient; }
  std::string PortName(int port) const { return jack_port_name(mPorts[port]); }

  /// The events so far, once there are at least count of them or after 60 s
  /// (at most 4096 are kept).
  std::vector<Event> WaitFor(size_t count) {
    for (int i = 0; i < 6000 && mCount.load() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Events();
  }

  /// The events so far, without waiting.
  std::vector<Event> Events() const {
    std::vector<Event> events;
    for (size_t i = 0; i < mCount.load(); ++i)
      events.push_back({mSlots[i].port, {mSlots[i].bytes, mSlots[i].bytes + mSlots[i].size}});
    return events;
  }

 private:
  struct Slot {
    int port;
    size_t size;
    unsigned char bytes[32];
  };

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<MidiRecorder*>(arg);
    for (size_t port = 0; port < self->mPorts.size(); ++port) {
      void* buffer = jack_port_get_buffer(self->mPorts[port], frames);
      const uint32_t n = jack_midi_get_event_count(buffer);
      for (uint32_t i = 0; i < n; ++i) {
        jack_midi_event_t event;
        const size_t index = self->mCount.load();
        if (jack_midi_event_get(&event, buffer, i) != 0 || index == self->mSlots.size()) continue;
        Slot& slot = self->mSlots[index];
        slot.port = static_cast<int>(port);
        slot.size = std::min(event.size, sizeof slot.bytes);
        std::copy(event.buffer, event.buffer + slot.size, slot.bytes);
        self->mCount.store(index + 1);
      }
    }
    return 0;
  }

  jack_client_t* mClient = nullptr;
  std::vector<jack_port_t*> mPorts;
  std::vector<Slot> mSlots = std::vector<Slot>(4096);
  std::atomic<size_t> mCount{0};
};
