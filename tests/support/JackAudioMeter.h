#pragma once
// A JACK client with two audio inputs that, once connected to another
// client's outputs, measures the loudest sample of the first seconds it hears.
// Users link libjack.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

class JackAudioMeter {
 public:
  /// Opens and activates the client on the server named by JACK_DEFAULT_SERVER
  /// (never starting one); it measures the first windowSeconds heard.
  explicit JackAudioMeter(double windowSeconds);
  JackAudioMeter(const JackAudioMeter&) = delete;
  JackAudioMeter& operator=(const JackAudioMeter&) = delete;
  ~JackAudioMeter();

  /// Whether the client runs with its two inputs.
  bool Ok() const { return mClient && mIn[0] && mIn[1]; }

  /// Connects the first two audio outputs of the client named source to the
  /// inputs; true once both are connected, which starts the measurement.
  bool Connect(const std::string& source);

  /// Whether the whole window has been measured.
  bool Done() const { return mWindow > 0 && mFrames >= mWindow; }
  /// The loudest sample of the frames measured so far, 0..1 for full scale.
  float Peak() const { return mPeak; }

 private:
  static int Process(jack_nframes_t frames, void* arg);

  jack_client_t* mClient = nullptr;
  jack_port_t* mIn[2] = {};
  uint32_t mWindow = 0;  // in frames
  std::atomic<bool> mConnected{false};
  std::atomic<uint32_t> mFrames{0};
  std::atomic<float> mPeak{0};
};

inline JackAudioMeter::JackAudioMeter(double windowSeconds) {
  mClient = jack_client_open("test-meter", JackNoStartServer, nullptr);
  if (!mClient) return;
  mWindow = static_cast<uint32_t>(windowSeconds * jack_get_sample_rate(mClient));
  for (int i = 0; i < 2; ++i)
    mIn[i] = jack_port_register(mClient, i ? "in_r" : "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(mClient, Process, this);
  jack_activate(mClient);
}

inline JackAudioMeter::~JackAudioMeter() {
  if (mClient) jack_client_close(mClient);
}

inline bool JackAudioMeter::Connect(const std::string& source) {
  const char** ports =
      jack_get_ports(mClient, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  int connected = 0;
  for (int i = 0; ports && ports[i] && i < 2; ++i) {
    // A port connected by an earlier try (its pair refused while the source
    // was not yet active) answers EEXIST: it is connected all the same.
    const int result = jack_connect(mClient, ports[i], jack_port_name(mIn[i]));
    connected += result == 0 || result == EEXIST;
  }
  jack_free(ports);
  mConnected = connected == 2;
  return mConnected;
}

inline int JackAudioMeter::Process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackAudioMeter*>(arg);
  const uint32_t done = self->mFrames;
  if (!self->mConnected || done >= self->mWindow) return 0;
  const jack_nframes_t count = std::min<uint32_t>(frames, self->mWindow - done);
  float peak = self->mPeak;
  for (jack_port_t* port : self->mIn) {
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
    for (jack_nframes_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  }
  self->mPeak = peak;
  self->mFrames = done + count;
  return 0;
}
