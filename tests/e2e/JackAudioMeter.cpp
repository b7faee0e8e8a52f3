/*
 * Measures the loudest sample from another client's outputs over a set number of frames. JACK
 * calls Process on its own thread from activation on, but nothing counts until Connect has joined
 * both ports and set mConnected; the results pass back through atomics.
 */
#include "tests/e2e/JackAudioMeter.h"

#include <algorithm>
#include <cmath>

JackAudioMeter::JackAudioMeter(double windowSeconds) {
  mClient = jack_client_open("e2e-meter", JackNoStartServer, nullptr);
  if (!mClient) return;
  // Set before jack_activate, as Process reads it; 3.0 s at 48000 Hz gives 144000 frames.
  mWindow = static_cast<uint32_t>(windowSeconds * jack_get_sample_rate(mClient));
  for (int i = 0; i < 2; ++i)
    mIn[i] = jack_port_register(mClient, i ? "in_r" : "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(mClient, Process, this);
  jack_activate(mClient);
}

JackAudioMeter::~JackAudioMeter() {
  if (mClient) jack_client_close(mClient);
}

bool JackAudioMeter::Connect(const std::string& source) {
  const char** ports =
      jack_get_ports(mClient, ("^" + source + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  int connected = 0;
  for (int i = 0; ports && ports[i] && i < 2; ++i)
    connected += jack_connect(mClient, ports[i], jack_port_name(mIn[i])) == 0;
  jack_free(ports);
  mConnected = connected == 2;
  return mConnected;
}

int JackAudioMeter::Process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackAudioMeter*>(arg);
  const uint32_t done = self->mFrames;
  if (!self->mConnected || done >= self->mWindow) return 0;
  // The last block is cut so that no sample past the window counts.
  const jack_nframes_t count = std::min<uint32_t>(frames, self->mWindow - done);
  float peak = self->mPeak;
  for (jack_port_t* port : self->mIn) {
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
    for (jack_nframes_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  }
  // The peak is stored before the frame count, so once Done answers true, Peak is final.
  self->mPeak = peak;
  self->mFrames = done + count;
  return 0;
}
