/*
 * Frames messages in a byte ring, length first, each put or take under one lock so that frames
 * never interleave.
 */
#include "engine/msgbox/XMsgBox.h"

#include "engine/msgbox/CMutexGrab.h"

XMsgBox::XMsgBox(int32_t s) : mBuffer(new XBuffer(s)) {}

XMsgBox::~XMsgBox() { delete mBuffer; }

int16_t XMsgBox::PutMessage(int32_t len, const void* p) {
  CMutexGrab grab(mMutex);
  const int64_t freeBytes = mBuffer->GetSize() - mBuffer->GetCount();
  // Checked for the whole frame, as the ring would otherwise store part of it; the 64-bit sum
  // cannot overflow when len is near the int32_t maximum.
  if (len < 0 || int64_t(len) + 4 > freeBytes) return false;
  mBuffer->Put(&len, 4);
  mBuffer->Put(p, len);
  return true;
}

int16_t XMsgBox::GetMessageA(int32_t maxLen, int32_t& len, void* p) {
  CMutexGrab grab(mMutex);
  if (mBuffer->GetCount() < 4) return false;
  mBuffer->Get(&len, 4);
  if (len > maxLen) {
    // Drains the oversized body, so that the next read starts at a length field.
    char discarded;
    while (len > 0 && mBuffer->Get(discarded)) --len;
    len = 0;
    return false;
  }
  mBuffer->Get(p, len);
  return true;
}

void XMsgBox::SetEmpty() {
  CMutexGrab grab(mMutex);
  mBuffer->SetEmpty();
}

int16_t XMsgBox::HasMessage() const { return mBuffer->GetCount() > 0; }
