#include "tools/vyrplay/video/KaraokeScreen.h"

#include <map>

#include <QCoreApplication>
#include <QTextEdit>
#include <QVariantAnimation>

#include "karaoke/CWinKar.h"
#include "karaoke/LogFontQt.h"

namespace {

// The largest lyrics as a share of the height: the display fits each screen
// at or below it, as the window does with its font.
constexpr int kHeightPerLargestPixel = 6;

// Passes every call on to the window's display and notes that the picture changed.
class WatchedDisplay : public KarDisplay {
 public:
  WatchedDisplay(CWinKar* display, bool* changed) : mDisplay(display), mChanged(changed) {}
  void ClearText(const KarStamp& s) override { Touch(), mDisplay->ClearText(s); }
  void SetText(const KarStamp& s, const char* p, int32_t n) override { Touch(), mDisplay->SetText(s, p, n); }
  Handle GetTextHandle() override { return mDisplay->GetTextHandle(); }
  void HiliteText(const KarStamp& s, int16_t a, int16_t b) override { Touch(), mDisplay->HiliteText(s, a, b); }
  void HiliteTexts(const KarStamp& s, const HiliteRange* r, int32_t n) override {
    Touch(), mDisplay->HiliteTexts(s, r, n);
  }
  void ShowHilitedText(const KarStamp& s) override { Touch(), mDisplay->ShowHilitedText(s); }
  void SetBeat(const KarStamp& s, int32_t b) override { mDisplay->SetBeat(s, b); }
  void SetEncoding(TextEncoding e) override { mDisplay->SetEncoding(std::move(e)); }

 private:
  void Touch() { *mChanged = true; }
  CWinKar* mDisplay;
  bool* mChanged;
};

}  // namespace

struct KaraokeScreen::Impl {
  QTextEdit control;
  CWinKar display{&control};
  bool changed = true;
  WatchedDisplay watched{&display, &changed};
  QImage picture;
  // The video instant each scroll under way was first seen at.
  std::map<QVariantAnimation*, int64_t> scrolls;
};

KaraokeScreen::KaraokeScreen(int width, int height) : mImpl(std::make_unique<Impl>()) {
  QTextEdit& control = mImpl->control;
  control.setFrameStyle(0);
  control.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  control.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  control.resize(width, height);
  QFont font = control.font();
  font.setPixelSize(std::max(16, height / kHeightPerLargestPixel));
  control.setFont(font);
  mImpl->display.SetFont(LogFontFromFont(font, control.logicalDpiY()));
  // Shown on the offscreen platform, so that it lays out as a window does.
  control.show();
  QCoreApplication::processEvents();
  mImpl->picture = QImage(width, height, QImage::Format_RGB32);
}

KaraokeScreen::~KaraokeScreen() = default;

KarDisplay* KaraokeScreen::Display() { return &mImpl->watched; }

bool KaraokeScreen::Changed(int64_t us) {
  // No event loop runs while a video is made: each scroll is moved by hand to
  // where the video's time has brought it, then stops at its end as it would.
  for (QVariantAnimation* scroll : mImpl->control.findChildren<QVariantAnimation*>()) {
    if (scroll->state() != QAbstractAnimation::Running) {
      mImpl->scrolls.erase(scroll);
      continue;
    }
    auto [it, first] = mImpl->scrolls.emplace(scroll, us);
    // Moved on before and back at its start: the display began another scroll.
    if (!first && scroll->currentTime() == 0 && us - it->second >= 1000) it->second = us;
    const int64_t ms = (us - it->second) / 1000;
    scroll->setCurrentTime(static_cast<int>(std::min<int64_t>(ms, scroll->duration())));
    if (!first || ms > 0) mImpl->changed = true;
    if (scroll->state() != QAbstractAnimation::Running) mImpl->scrolls.erase(scroll);
  }
  return mImpl->changed;
}

const QImage& KaraokeScreen::Paint() {
  mImpl->control.render(&mImpl->picture);
  mImpl->changed = false;
  return mImpl->picture;
}
