#pragma once
// A MIDIDevice for tests: records every call with its bytes and a monotonic
// timestamp, and keeps its own image of which notes sound, so a test can check
// exact byte sequences and that no note is left sounding. Thread-safe: the
// engine calls it from the timer, background and transport threads.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "output/MIDIDevice.h"

class RecordingDevice : public MIDIDevice {
 public:
  enum class Kind { kMessage, kResetAll, kPrealloc, kFlush };
  struct Entry {
    Kind kind;
    std::vector<uint8_t> bytes;  // the message; for kPrealloc: chan, prog
    int64_t ns;                  // steady clock, when the call came
  };

  /// Lets a test learn when the device is destroyed (the engine owns it).
  explicit RecordingDevice(std::atomic<int>* destroyed = nullptr) : mDestroyed(destroyed) {}
  ~RecordingDevice() override {
    if (mDestroyed) ++*mDestroyed;
  }

  void ProcessMessage(const void* dataPtr, int32_t dataLen) override {
    const auto* p = static_cast<const uint8_t*>(dataPtr);
    std::lock_guard lock(mLock);
    mLog.push_back({Kind::kMessage, std::vector<uint8_t>(p, p + dataLen), Now()});
    if (dataLen == 3) Track(p[0], p[1], p[2]);
  }
  /// True while a test-set number of flushes is still owed.
  int16_t NeedFlush() override { return mFlushesOwed.load() > 0; }
  void Flush() override {
    if (mFlushesOwed.load() > 0) --mFlushesOwed;
    Add(Kind::kFlush, {});
  }
  int16_t SlowProgChange() override { return mSlowProgChange; }
  void PreallocPart(int16_t chan, int16_t prog) override {
    Add(Kind::kPrealloc, {uint8_t(chan), uint8_t(prog)});
  }
  void ResetAll() override { Add(Kind::kResetAll, {}); }
  void Task() override { ++mTasks; }

  // ---- set-up -----------------------------------------------------------------
  /// The device asks for n flushes (NeedFlush true until Flush was called n times).
  void OweFlushes(int n) { mFlushesOwed.store(n); }
  void SetSlowProgChange(bool slow) { mSlowProgChange = slow; }

  // ---- inspection ---------------------------------------------------------------
  std::vector<Entry> Log() const {
    std::lock_guard lock(mLock);
    return mLog;
  }
  /// The bytes of every ProcessMessage, in order.
  std::vector<std::vector<uint8_t>> Messages() const {
    std::lock_guard lock(mLock);
    std::vector<std::vector<uint8_t>> out;
    for (const Entry& e : mLog)
      if (e.kind == Kind::kMessage) out.push_back(e.bytes);
    return out;
  }
  void Clear() {
    std::lock_guard lock(mLock);
    mLog.clear();
  }
  /// Notes struck and not released by a note-off or a note-on of velocity 0
  /// (All Notes Off does not count: every note must be released one by one).
  int SoundingNotes() const {
    std::lock_guard lock(mLock);
    int n = 0;
    for (const auto& chan : mSounding)
      for (bool s : chan) n += s;
    return n;
  }
  int Tasks() const { return mTasks.load(); }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Add(Kind kind, std::vector<uint8_t> bytes) {
    std::lock_guard lock(mLock);
    mLog.push_back({kind, std::move(bytes), Now()});
  }
  void Track(uint8_t status, uint8_t note, uint8_t vel) {
    const int chan = status & 0x0F;
    if ((status & 0xF0) == 0x90) mSounding[chan][note & 0x7F] = vel != 0;
    if ((status & 0xF0) == 0x80) mSounding[chan][note & 0x7F] = false;
  }

  mutable std::mutex mLock;
  std::vector<Entry> mLog;
  std::array<std::array<bool, 128>, 16> mSounding{};
  std::atomic<int> mFlushesOwed{0};
  std::atomic<int> mTasks{0};
  bool mSlowProgChange = false;
  std::atomic<int>* mDestroyed;
};
