// A display call decided for one song must not land on the next: the
// background thread waits inside a call for the window's thread, which
// meanwhile changes the song, stops or resets, then serves the waiting call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <semaphore>
#include <string>

#include <QCoreApplication>
#include <QTextEdit>
#include <QThread>

#include "karaoke/CWinKar.h"
#include "tests/karaoke/KarEngineFixture.h"
#include "tests/karaoke/HighlightMarks.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/support/QtServedThread.h"

namespace {

// The real display, which tells the test when a call from another thread has
// arrived; the call then waits for the window's thread like any other.
class ArrivalDisplay : public KarDisplay {
 public:
  explicit ArrivalDisplay(CWinKar& real) : mReal(real) {}
  void ClearText(const KarStamp& s) override { Arrive(), mReal.ClearText(s); }
  void SetText(const KarStamp& s, const char* p, int32_t n) override { Arrive(), mReal.SetText(s, p, n); }
  Handle GetTextHandle() override { return mReal.GetTextHandle(); }
  void HiliteText(const KarStamp& s, int16_t a, int16_t b) override { Arrive(), mReal.HiliteText(s, a, b); }
  void ShowHilitedText(const KarStamp& s) override { Arrive(), mReal.ShowHilitedText(s); }
  void SetBeat(const KarStamp& s, int32_t b) override { mReal.SetBeat(s, b); }
  void SetEncoding(TextEncoding e) override { mReal.SetEncoding(e); }

  std::binary_semaphore arrived{0};

 private:
  void Arrive() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) arrived.release();
  }
  CWinKar& mReal;
};

class KarEngineStaleCallTest : public KarEngineFixture {
 protected:
  void SetUp() override {
    QtTestApp();
    KarEngineFixture::SetUp();
    control = std::make_unique<QTextEdit>();
    real = std::make_unique<CWinKar>(control.get());
    arrival = std::make_unique<ArrivalDisplay>(*real);
    kar->SetDisplay(arrival.get());
  }

  std::unique_ptr<QTextEdit> control;
  std::unique_ptr<CWinKar> real;
  std::unique_ptr<ArrivalDisplay> arrival;
};

const smf::Bytes kOldSong = kartest::Format1({"@KMIDI KARAOKE FILE", "@TOld title"}, kartest::kWorkedSyllables);
const smf::Bytes kNewSong = kartest::Format1({"@KMIDI KARAOKE FILE", "@TNew title"}, {"Fresh", " words"});

}  // namespace

TEST_F(KarEngineStaleCallTest, CallsWaitingForTheWindowAreDroppedOnceTheSongMovedOn) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    QString shown;
  };
  const Case cases[] = {
      {"stop", [] { MIDIPlayer_StopPlay(); }, "\nOld title\n"},
      {"song removed", [] { MIDIPlayer_SetSong(nullptr); }, "\nOld title\n"},
      {"new song",
       [this] {
         MIDIPlayer_SetSong(nullptr);
         Open(kNewSong);
         MIDIPlayer_StartPlay();
       },
       "\nNew title\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndSong* song = Open(kOldSong);
    MIDIPlayer_StartPlay();
    ASSERT_EQ(control->toPlainText(), QString("\nOld title\n"));
    // The fourth syllable opens the second paragraph: the background thread
    // will show it, then highlight "Next".
    Queue(song, 3);
    QtServedThread background([this] { kar->Flush(); });
    arrival->arrived.acquire();  // the paragraph is on its way to the window
    c.meanwhile();
    background.Join();

    EXPECT_EQ(control->toPlainText().toStdString(), c.shown.toStdString());
    EXPECT_EQ(HighlightMarks(*control).find('Y'), std::string::npos) << HighlightMarks(*control);
    MIDIPlayer_SetSong(nullptr);
  }
}

TEST_F(KarEngineStaleCallTest, CallsOfTheCurrentSongAreDrawn) {
  IndSong* song = Open(kOldSong);
  MIDIPlayer_StartPlay();
  Queue(song, 3);
  QtServedThread([this] { kar->Flush(); }).Join();
  EXPECT_EQ(control->toPlainText(), QString("\nNext line\n"));
  EXPECT_EQ(HighlightMarks(*control), "|YYYYggggg|");
}
