#pragma once
// A JACK client with two audio inputs that, once connected to another
// client's outputs, measures the loudest sample of the first seconds it hears.
#include <jack/jack.h>

#include <atomic>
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
