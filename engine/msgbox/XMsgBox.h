#pragma once
// A bounded queue of variable-length messages between threads. Each message is
// framed in the ring as a native 4-byte length and its bytes; a frame is always
// written and read whole under the box's mutex, which is held for byte copies
// only, so a high-priority producer waits at most that long.
#include <cstdint>

#include "engine/msgbox/PIMutex.h"
#include "engine/msgbox/XBuffer.h"

class XMsgBox {
 public:
  /// A box of s bytes of ring storage (frames included).
  explicit XMsgBox(int32_t s);
  virtual ~XMsgBox();
  XMsgBox(const XMsgBox&) = delete;
  XMsgBox& operator=(const XMsgBox&) = delete;

  /// Queues len bytes from p; false, writing nothing, when len + 4 bytes are not
  /// free (or len is negative).
  int16_t PutMessage(int32_t len, const void* p);
  /// Takes the oldest message into p and its length into len; true when one was
  /// copied. False with len untouched when the box is empty; false with len 0
  /// when the message was longer than maxLen, which is then discarded whole.
  int16_t GetMessageA(int32_t maxLen, int32_t& len, void* p);
  /// Discards every queued message.
  void SetEmpty();
  /// True when at least one byte is queued. Lock-free: a hint, settled by GetMessageA.
  int16_t HasMessage() const;

 private:
  XBuffer* mBuffer;
  mutable PIMutex mMutex;
};
