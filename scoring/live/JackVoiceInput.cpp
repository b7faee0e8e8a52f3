#include "scoring/live/JackVoiceInput.h"

#include <chrono>
#include <vector>

namespace {

// Two seconds of samples at 96 kHz: room for the analysis thread to be late.
constexpr std::size_t kRingBytes = 1 << 20;
constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr int64_t kNsPerSecond = 1'000'000'000;
// Two frames of a run lie 10 ms apart in the song at 100 %: more than this
// between them (the Tempo control at its top, a tick's lag) is a seek.
constexpr int64_t kLongestStepNs = 100'000'000;

// What the process callback writes before each block of samples.
struct BlockHead {
  jack_nframes_t frameTime;  // of the cycle the samples came in
  jack_nframes_t frames;
};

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

// JACK's real-time thread: copies the samples behind their frame time, never
// waits, never allocates.
int JackVoiceInput::Process(jack_nframes_t frames, void* self) {
  auto* in = static_cast<JackVoiceInput*>(self);
  const auto* samples = static_cast<const char*>(jack_port_get_buffer(in->mPort, frames));
  const BlockHead head{jack_last_frame_time(in->mClient), frames};
  const std::size_t bytes = frames * sizeof(float);
  if (jack_ringbuffer_write_space(in->mSamples) < sizeof head + bytes) return 0;
  jack_ringbuffer_write(in->mSamples, reinterpret_cast<const char*>(&head), sizeof head);
  jack_ringbuffer_write(in->mSamples, samples, bytes);
  return 0;
}

bool JackVoiceInput::ReadBlock(std::vector<float>* block, int64_t* frame) {
  BlockHead head{};
  if (jack_ringbuffer_peek(mSamples, reinterpret_cast<char*>(&head), sizeof head) < sizeof head) return false;
  const std::size_t bytes = head.frames * sizeof(float);
  // The head is written before its samples: wait for them.
  if (jack_ringbuffer_read_space(mSamples) < sizeof head + bytes) return false;
  jack_ringbuffer_read_advance(mSamples, sizeof head);
  block->resize(head.frames);
  jack_ringbuffer_read(mSamples, reinterpret_cast<char*>(block->data()), bytes);
  *frame = Unwrap(head.frameTime);
  return true;
}

int64_t JackVoiceInput::Unwrap(jack_nframes_t frame) {
  if (!mUnwrapped) {
    mUnwrapped = true;
    mLastFrame32 = frame;
    mLastFrame = frame;
    return mLastFrame;
  }
  // The times read here lie close together: the nearest turn of the counter.
  mLastFrame += static_cast<int32_t>(frame - mLastFrame32);
  mLastFrame32 = frame;
  return mLastFrame;
}

void JackVoiceInput::OnShutdown(jack_status_t, const char*, void* self) {
  static_cast<JackVoiceInput*>(self)->mLost = true;
}

void JackVoiceInput::Analyse() {
  std::vector<float> block;
  std::vector<VoiceFrame> frames;
  while (!mStop) {
    int64_t blockFrame = 0;
    if (!ReadBlock(&block, &blockFrame)) {
      std::this_thread::sleep_for(kPoll);
      continue;
    }
    frames.clear();
    // The tracker counts the samples it was given; the block's frame time puts
    // them back where the stream had them, should a block have been dropped.
    const int64_t offset = blockFrame - mPushed;
    mTracker->Push(block.data(), block.size(), &frames);
    mPushed += static_cast<int64_t>(block.size());
    // The song's clock read now, a moment no earlier than the block's samples.
    SongClock clock;
    {
      std::lock_guard lock(mLock);
      clock = mSongClock;
    }
    if (clock) {
      const std::optional<int64_t> songNs = clock();
      std::lock_guard lock(mLock);
      if (mAnchors) mAnchors->Add(Unwrap(jack_frame_time(mClient)), songNs);
    }
    if (frames.empty()) continue;
    mPitch.store(frames.back().pitch, std::memory_order_relaxed);
    jack_latency_range_t range{};
    jack_port_get_latency_range(mPort, JackCaptureLatency, &range);
    std::lock_guard lock(mLock);
    if (mAnchors) {
      ScoreOnSongTime(frames, offset, range.max);
      mHeardNs = frames.back().ns;
      continue;
    }
    for (const VoiceFrame& frame : frames) {
      if (mKeeper) mKeeper->Add({frame.ns - mSongStartNs, frame.pitch});
      mHeardNs = frame.ns;
    }
  }
}

void JackVoiceInput::ScoreOnSongTime(const std::vector<VoiceFrame>& frames, int64_t offset, int64_t latencyFrames) {
  const int64_t rate = mTracker->SampleRate();
  for (const VoiceFrame& frame : frames) {
    const int64_t sung = frame.ns * rate / kNsPerSecond + offset - latencyFrames;
    const std::optional<int64_t> songNs = mAnchors->SongNsAt(sung);
    if (!songNs) {
      mLastSongNs.reset();
      continue;
    }
    const VoiceFrame onSong{*songNs, frame.pitch};
    // Within a run the song moves on with the stream; anything else is a move.
    const bool runsOn = mLastSongNs && *songNs >= *mLastSongNs && *songNs - *mLastSongNs <= kLongestStepNs;
    if (mKeeper) {
      if (runsOn)
        mKeeper->Add(onSong);
      else
        mKeeper->AddAfterMove(onSong);
    }
    mLastSongNs = songNs;
    mSung = onSong;
  }
}

void JackVoiceInput::StartScoring(const SungWords& words, const std::vector<MelodyNote>& melody,
                                  const ScoreOptions& options, SongClock songClock) {
  std::lock_guard lock(mLock);
  mKeeper.emplace(words, melody, options);
  mSongStartNs = mHeardNs;
  mSongClock = std::move(songClock);
  if (mSongClock)
    mAnchors.emplace(static_cast<int>(mTracker->SampleRate()));
  else
    mAnchors.reset();
  mLastSongNs.reset();
  mSung.reset();
}

std::optional<VoiceFrame> JackVoiceInput::SungNow() const {
  std::lock_guard lock(mLock);
  return mSung;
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
