/*
 * Links broadcasters and listeners in both directions, so that whichever dies first removes itself
 * from the other. Adding and removing therefore always change both lists together.
 */
#include "LBroadcaster.h"

#include <algorithm>

namespace {
template <class T>
void Erase(std::vector<T*>& v, const T* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}
}  // namespace

LBroadcaster::~LBroadcaster() {
  // Sent while the links still stand; listeners that stay registered are unlinked afterwards.
  BroadcastMessage(msg_BroadcasterDied, this);
  for (LListener* listener : mListeners) Erase(listener->mBroadcasters, this);
}

void LBroadcaster::AddListener(LListener* inListener) {
  if (!inListener || HasListener(inListener)) return;
  mListeners.push_back(inListener);
  inListener->mBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* inListener) {
  if (!HasListener(inListener)) return;
  Erase(mListeners, inListener);
  Erase(inListener->mBroadcasters, this);
}

bool LBroadcaster::HasListener(const LListener* inListener) const {
  return std::find(mListeners.begin(), mListeners.end(), inListener) != mListeners.end();
}

void LBroadcaster::BroadcastMessage(int32_t inMessage, void* ioParam) {
  // Listeners may come or go during a call, so a copy is walked; newcomers wait for the next
  // broadcast.
  const std::vector<LListener*> snapshot = mListeners;
  for (LListener* listener : snapshot)
    if (HasListener(listener)) listener->ListenToMessage(inMessage, ioParam);
}

LListener::~LListener() {
  // Copied because RemoveListener erases from mBroadcasters during the loop.
  const std::vector<LBroadcaster*> broadcasters = mBroadcasters;
  for (LBroadcaster* b : broadcasters) b->RemoveListener(this);
}
