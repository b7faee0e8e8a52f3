#pragma once
// Synchronous notifications: a broadcaster calls each registered listener's
// ListenToMessage on the broadcasting thread, in order of registration.
// Registration changes are not locked: make them while nobody broadcasts.
#include <cstdint>
#include <vector>

class LListener;

/// Sent by a broadcaster that is being destroyed; the parameter is the broadcaster.
constexpr int32_t msg_BroadcasterDied = 202;

class LBroadcaster {
 public:
  LBroadcaster() = default;
  virtual ~LBroadcaster();
  LBroadcaster(const LBroadcaster&) = delete;
  LBroadcaster& operator=(const LBroadcaster&) = delete;

  /// Registers once; a second call for the same listener changes nothing.
  void AddListener(LListener* inListener);
  void RemoveListener(LListener* inListener);
  bool HasListener(const LListener* inListener) const;
  /// A listener removed while the broadcast runs is not called afterwards.
  void BroadcastMessage(int32_t inMessage, void* ioParam);

 private:
  friend class LListener;
  std::vector<LListener*> mListeners;
};

class LListener {
 public:
  LListener() = default;
  virtual ~LListener();  // leaves every broadcaster it listens to
  LListener(const LListener&) = delete;
  LListener& operator=(const LListener&) = delete;

  virtual void ListenToMessage(int32_t inMessage, void* ioParam) = 0;

 private:
  friend class LBroadcaster;
  std::vector<LBroadcaster*> mBroadcasters;
};
