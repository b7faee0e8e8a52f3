#include "scoring/live/JackVoiceInput.h"

#include <chrono>
#include <vector>

namespace {

// Two seconds of samples at 96 kHz: room for the analysis thread to be late.
constexpr std::size_t kRingBytes = 1 << 20;
constexpr auto kPoll = std::chrono::milliseconds(5);

void Quiet(const char*) {}

}  // namespace

std::unique_ptr<JackVoiceInput> JackVoiceInput::Open(const char* clientName, std::string* error) {
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  std::unique_ptr<JackVoiceInput> in(new JackVoiceInput);
  in->mSamples = jack_ringbuffer_create(kRingBytes);
  in->mClient = jack_client_open(clientName, JackNoStartServer, nullptr);
  if (!in->mSamples || !in->mClient) {
    *error = "no JACK server is running";
    return nullptr;
  }
  in->mTracker = std::make_unique<PitchTracker>(static_cast<int>(jack_get_sample_rate(in->mClient)));
  in->mPort = jack_port_register(in->mClient, "voice", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_on_info_shutdown(in->mClient, OnShutdown, in.get());
  if (!in->mPort || jack_set_process_callback(in->mClient, Process, in.get()) != 0) {
    *error = "the voice port cannot be made";
    return nullptr;
  }
  in->mThread = std::thread([self = in.get()] { self->Analyse(); });
  if (jack_activate(in->mClient) != 0) {
    *error = "the JACK client cannot start";
    return nullptr;
  }
  return in;
}

JackVoiceInput::~JackVoiceInput() {
  // After the server went, closing the client would talk to nothing.
  if (mClient && !mLost) jack_client_close(mClient);  // returns once no process cycle runs
  mStop = true;
  if (mThread.joinable()) mThread.join();
  if (mSamples) jack_ringbuffer_free(mSamples);
}

std::string JackVoiceInput::PortName() const { return jack_port_name(mPort); }

// JACK's real-time thread: copies the samples, never waits, never allocates.
int JackVoiceInput::Process(jack_nframes_t frames, void* self) {
  auto* in = static_cast<JackVoiceInput*>(self);
  const auto* samples = static_cast<const char*>(jack_port_get_buffer(in->mPort, frames));
  const std::size_t bytes = frames * sizeof(float);
  if (jack_ringbuffer_write_space(in->mSamples) >= bytes) jack_ringbuffer_write(in->mSamples, samples, bytes);
  return 0;
}

void JackVoiceInput::OnShutdown(jack_status_t, const char*, void* self) {
  static_cast<JackVoiceInput*>(self)->mLost = true;
}

void JackVoiceInput::Analyse() {
  std::vector<float> block(4096);
  std::vector<VoiceFrame> frames;
  while (!mStop) {
    const std::size_t bytes =
        std::min(jack_ringbuffer_read_space(mSamples) / sizeof(float), block.size()) * sizeof(float);
    if (bytes == 0) {
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    jack_ringbuffer_read(mSamples, reinterpret_cast<char*>(block.data()), bytes);
    frames.clear();
    mTracker->Push(block.data(), bytes / sizeof(float), &frames);
    if (frames.empty()) continue;
    mPitch.store(frames.back().pitch, std::memory_order_relaxed);
    std::lock_guard lock(mLock);
    for (const VoiceFrame& frame : frames) {
      if (mKeeper) mKeeper->Add({frame.ns - mSongStartNs, frame.pitch});
      mHeardNs = frame.ns;
    }
  }
}

void JackVoiceInput::StartScoring(const SungWords& words, const std::vector<MelodyNote>& melody,
                                  const ScoreOptions& options) {
  std::lock_guard lock(mLock);
  mKeeper.emplace(words, melody, options);
  mSongStartNs = mHeardNs;
}

int32_t JackVoiceInput::CaptureLatencyMs() const {
  jack_latency_range_t range{};
  jack_port_get_latency_range(mPort, JackCaptureLatency, &range);
  const jack_nframes_t rate = jack_get_sample_rate(mClient);
  return rate ? static_cast<int32_t>(int64_t(range.max) * 1000 / rate) : 0;
}

std::optional<SongScore> JackVoiceInput::Score() const {
  std::lock_guard lock(mLock);
  if (!mKeeper) return std::nullopt;
  return mKeeper->Result();
}
