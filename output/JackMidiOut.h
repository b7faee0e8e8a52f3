#pragma once
// A MIDI output port on a running JACK server, for machines without the ALSA
// sequencer. Written on libjack directly because RtMidi's JACK output frees its
// queue while its process callback may still be reading it, which crashed
// programs as they closed the port on a busy machine.
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

/// Keeps libjack's own lines ("Cannot read socket fd", "CheckRes error" as a
/// server dies) off the terminal: every JACK client of the process is ours,
/// and we say in our own words what went wrong. Before any client opens.
void SilenceJackMessages();

class JackMidiOut {
 public:
  /// Opens a client called clientName on the running server (never starts one)
  /// with one output port of the same name, connected to the first MIDI input
  /// that is not a "Through" port; with none, the port waits for the user's
  /// connections. Null when no server runs or the port cannot be made.
  /// With target given, the port is connected to that input instead, and
  /// null is returned when it cannot be.
  static std::unique_ptr<JackMidiOut> Open(const char* clientName, const std::string& target = {});
  /// Closes the client first, so that no process cycle still reads the queue.
  /// A client the server has shut down is never closed: libjack's close of a
  /// dead client, once a new server runs, closes that server's client of the
  /// same number instead (and crashes later). It is kept, with its Link,
  /// until the program ends.
  ~JackMidiOut();
  JackMidiOut(const JackMidiOut&) = delete;
  JackMidiOut& operator=(const JackMidiOut&) = delete;

  /// Queues one whole message for the next process cycle; the bytes are
  /// copied. Never blocks and never allocates (the timer thread sends): a
  /// message that does not fit in the queue, full only when the server has
  /// stalled, is dropped. One writer at a time.
  void Send(const unsigned char* bytes, size_t size);
  /// True once the server has ended or thrown the client out: nothing sent
  /// reaches a port any more.
  bool Lost() const { return mLink->lost; }

  /// What JACK's callbacks reach, apart from the object: a client the server
  /// shut down is kept with it, so that a late callback of that client never
  /// touches freed memory.
  struct Link {
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* queue = nullptr;  // each message: its size (uint32_t), then its bytes
    std::atomic<bool> lost{false};
  };

 private:
  JackMidiOut() = default;
  static int Process(jack_nframes_t frames, void* link);
  /// JACK's shutdown callback, on one of JACK's threads: it only notes the loss.
  static void OnShutdown(jack_status_t code, const char* reason, void* link);

  jack_client_t* mClient = nullptr;
  std::unique_ptr<Link> mLink = std::make_unique<Link>();
};
