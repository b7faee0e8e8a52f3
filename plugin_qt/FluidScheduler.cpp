#include "plugin_qt/FluidScheduler.h"

#include <algorithm>
#include <cmath>

namespace {
int64_t FloorToBlock(int64_t frame) {
  const int64_t b = FluidScheduler::kBlockFrames;
  return (frame >= 0 ? frame : frame - (b - 1)) / b * b;
}
}  // namespace

FluidScheduler::FluidScheduler(std::unique_ptr<FluidNoteAllocator> na, double sampleRate, Timing timing)
    : mTiming(timing), mRate(sampleRate), mRing(new Entry[kCapacity]), mNa(std::move(na)) {}

FluidScheduler::~FluidScheduler() = default;

bool FluidScheduler::StartAudio() {
  if (!mNa->StartAudio(AudioCallback, this)) return false;
  // A driver may have set its own rate (JACK's) before the first block.
  double rate = mRate;
  fluid_settings_getnum(fluid_synth_get_settings(mNa->Synth()), "synth.sample-rate", &rate);
  mRate = rate;
  return true;
}

void FluidScheduler::Submit(const Call& call, int64_t arrivalNs) {
  std::lock_guard lock(mSubmitLock);
  const uint32_t tail = mTail.load(std::memory_order_relaxed);
  if (mTiming == Timing::kAtOnce) {
    Carry(call);
    return;
  }
  if (tail - mHead.load(std::memory_order_acquire) >= kCapacity) {
    std::lock_guard carrying(mCarryLock);
    CarryAllQueued();
    Carry(call);
    return;
  }
  mRing[tail % kCapacity] = Entry{call, arrivalNs};
  mTail.store(tail + 1, std::memory_order_release);
}

void FluidScheduler::Carry(const Call& call) {
  FluidNoteAllocator& na = *mNa;
  switch (call.kind) {
    case Call::Kind::PlayNote:
      na.PlayNote(call.channel, call.a, call.b);
      break;
    case Call::Kind::SetController:
      na.SetController(call.channel, call.a, call.b);
      break;
    case Call::Kind::SetBalance:
      na.SetBalance(call.channel, call.a);
      break;
    case Call::Kind::SetInstrument:
      na.SetInstrumentNumber(call.channel, call.a);
      break;
    case Call::Kind::ResetChannel:
      na.ResetNoteChannel(call.channel);
      break;
    case Call::Kind::SetMasterVolume:
      na.SetMasterVolume(call.a);
      break;
    case Call::Kind::MidiMessage:
      na.PlayMIDIMessage(call.channel, call.a, call.b, call.c);
      break;
    case Call::Kind::SysEx:
      na.SysEx(call.sysex, call.a);
      break;
  }
}

void FluidScheduler::CarryAllQueued() {
  const uint32_t tail = mTail.load(std::memory_order_acquire);
  for (uint32_t head = mHead.load(std::memory_order_relaxed); head != tail; ++head) {
    Carry(mRing[head % kCapacity].call);
    mHead.store(head + 1, std::memory_order_release);
  }
}

int64_t FluidScheduler::DueFrame(int64_t arrivalNs, int periodFrames) const {
  const double frame = double(arrivalNs - mOffsetNs) * mRate.load(std::memory_order_relaxed) / 1e9 + periodFrames;
  // The nearest edge of FluidSynth's blocks.
  return FloorToBlock(std::llround(frame) + kBlockFrames / 2);
}

int FluidScheduler::AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
  (void)nfx;
  (void)fx;  // only JACK's multi-channel mode has effect buffers; it is not used
  if (nout < 2) return FLUID_FAILED;
  static_cast<FluidScheduler*>(data)->Render(MonotonicNanoseconds(), len, out[0], out[1]);
  return FLUID_OK;
}

void FluidScheduler::Render(int64_t nowNs, int frames, float* left, float* right) {
  // The clock's offset: the earliest block start of the last few, since a block
  // begun late is a late wake-up, not the audio running late. A block later
  // than a whole period is a break in the audio (an overrun, a stalled server)
  // that moved its timeline: the clock starts afresh from it.
  const double rate = mRate.load(std::memory_order_relaxed);
  const int64_t offset = nowNs - std::llround(double(mRendered) * 1e9 / rate);
  if (!mClockSet || offset - mOffsetNs > std::llround(frames * 1e9 / rate)) {
    std::fill(std::begin(mOffsets), std::end(mOffsets), offset);
    mClockSet = true;
  }
  mOffsets[mNextOffset] = offset;
  mNextOffset = (mNextOffset + 1) % kClockWindow;
  mOffsetNs = *std::min_element(std::begin(mOffsets), std::end(mOffsets));

  // While a producer carries the queue (it found it full), this block plays
  // without taking calls.
  const std::unique_lock carrying(mCarryLock, std::try_to_lock);
  int done = 0;
  while (done < frames) {
    int until = frames;
    const uint32_t head = mHead.load(std::memory_order_relaxed);
    if (carrying.owns_lock() && head != mTail.load(std::memory_order_acquire)) {
      const Entry& next = mRing[head % kCapacity];
      const int64_t at = DueFrame(next.arrivalNs, frames) - mRendered;
      if (at <= done) {
        Carry(next.call);
        mHead.store(head + 1, std::memory_order_release);
        continue;
      }
      until = static_cast<int>(std::min<int64_t>(at, frames));
    }
    Process(until - done, left + done, right + done);
    mRendered += until - done;
    done = until;
  }
}

void FluidScheduler::Process(int frames, float* left, float* right) {
  // At rest (no voice, the effects' tails died away) the buffers stay silent
  // without asking the synthesizer for silence.
  if (fluid_synth_get_active_voice_count(mNa->Synth()) > 0) mQuietFrames = 0;
  if (mQuietFrames >= std::llround(kTailSeconds * mRate.load(std::memory_order_relaxed))) {
    mSongGain.Settle();  // nothing is heard: no glide is needed
    return;
  }
  mQuietFrames += frames;
  mSynthesized += frames;
  float* dry[2] = {left, right};
  float* fx[4] = {left, right, left, right};  // reverb and chorus mixed into the dry signal
  fluid_synth_process(mNa->Synth(), frames, 4, fx, 2, dry);
  mSongGain.Apply(left, right, frames, mRate.load(std::memory_order_relaxed));
  mLimiter.Process(left, right, frames);
}

