#pragma once
// A KarDisplay for tests: keeps the text as CWinKar does and records every call
// in order, one line each: "clear", "set <bytes>", "hilite a b", "show", "beat b".
// Calls may come from several threads.
#include <mutex>
#include <string>
#include <vector>

#include "karaoke/KarDisplay.h"

class RecordingDisplay : public KarDisplay {
 public:
  RecordingDisplay() : mTextH(NewHandle(0)) {}
  ~RecordingDisplay() { DisposeHandle(mTextH); }

  void ClearText(const KarStamp&) override { Log("clear"); }
  void SetText(const KarStamp&, const char* textP, int32_t textLen) override {
    std::lock_guard lock(mLock);
    SetHandleSize(mTextH, textLen);
    BlockMoveData(textP, *mTextH, textLen);
    mCalls.push_back("set " + std::string(textP, size_t(textLen)));
  }
  Handle GetTextHandle() override { return mTextH; }
  void HiliteText(const KarStamp&, int16_t startSel, int16_t endSel) override {
    Log("hilite " + std::to_string(startSel) + " " + std::to_string(endSel));
  }
  void ShowHilitedText(const KarStamp&) override { Log("show"); }
  void SetBeat(const KarStamp&, int32_t b) override { Log("beat " + std::to_string(b)); }

  /// The calls since the last Take, "show" and "beat" left out unless asked for.
  std::vector<std::string> Take(bool all = false) {
    std::lock_guard lock(mLock);
    std::vector<std::string> out;
    for (std::string& s : mCalls)
      if (all || (s != "show" && s.rfind("beat", 0) != 0)) out.push_back(std::move(s));
    mCalls.clear();
    return out;
  }
  /// The bytes last set.
  std::string Text() {
    std::lock_guard lock(mLock);
    return std::string(reinterpret_cast<const char*>(*mTextH), size_t(GetHandleSize(mTextH)));
  }

 private:
  void Log(std::string s) {
    std::lock_guard lock(mLock);
    mCalls.push_back(std::move(s));
  }
  Handle mTextH;
  std::mutex mLock;
  std::vector<std::string> mCalls;
};
