#pragma once
// A JACK client of a test's own singing a sine into a port, as a singer at a
// microphone would. Header-only; a test that includes it links libjack.
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <string>

// A JACK client playing a sine at a pitch that may change while it plays.
class SineSinger {
 public:
  SineSinger() {
    mClient = jack_client_open("vyrtest-singer", JackNoStartServer, nullptr);
    if (!mClient) return;
    mRate = jack_get_sample_rate(mClient);
    mPort = jack_port_register(mClient, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(mClient, Process, this);
    jack_activate(mClient);
  }
  ~SineSinger() {
    if (mClient) jack_client_close(mClient);
  }
  bool Ok() const { return mClient && mPort; }
  std::string PortName() const { return jack_port_name(mPort); }
  void Sing(double midi) { mHz = 440 * std::pow(2, (midi - 69) / 12); }
  void Silence() { mHz = 0; }
  jack_client_t* Client() const { return mClient; }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    auto* s = static_cast<SineSinger*>(self);
    auto* out = static_cast<float*>(jack_port_get_buffer(s->mPort, frames));
    const double step = 2 * M_PI * s->mHz.load() / s->mRate;
    for (jack_nframes_t i = 0; i < frames; ++i) {
      s->mPhase = std::fmod(s->mPhase + step, 2 * M_PI);
      out[i] = 0.3f * static_cast<float>(std::sin(s->mPhase));
    }
    return 0;
  }
  jack_client_t* mClient = nullptr;
  jack_port_t* mPort = nullptr;
  double mRate = 48000;
  double mPhase = 0;
  std::atomic<double> mHz{0};
};

