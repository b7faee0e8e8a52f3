// A real format-0 song, whose whole lyrics are on display at once: deep into
// the song, the syllable just sung is in the window, not below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "karaoke/CWinKar.h"
#include "songload/SongLoader.h"
#include "tests/karaoke/KarEngineFixture.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/karaoke/ScrollWait.h"

namespace {

// Document position just past the last yellow character; -1 when none.
int LastSung(QTextEdit& edit) {
  int last = -1;
  for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().foreground().color() == CWinKar::kHiliteColor)
        last = it.fragment().position() + it.fragment().length();
  return last;
}

class KaraokeScrollCorpus : public KarEngineFixture {
 protected:
  void SetUp() override {
    QtTestApp();
    KarEngineFixture::SetUp();
    control = std::make_unique<QTextEdit>();
    window = std::make_unique<CWinKar>(control.get());
    kar->SetDisplay(window.get());
    control->resize(480, 300);
    control->show();
  }

  std::unique_ptr<QTextEdit> control;
  std::unique_ptr<CWinKar> window;
};

}  // namespace

TEST_F(KaraokeScrollCorpus, TheSungSyllableOfALongFormat0SongIsInView) {
  const std::filesystem::path file = std::filesystem::path(VYR_CORPUS_DIR) /
                                     "github-asigalov61-Tegridy-MIDI-Dataset/tiny-karaoke-2020/"
                                     "heal_the_world-MJ_kar_sirio.mid";
  ASSERT_TRUE(std::filesystem::exists(file)) << "corpus file not found (set VYR_CORPUS_DIR): " << file;
  IndSong* song = Open(LoadSongFromFile(file.c_str()).song);
  ASSERT_EQ(song->GetFormat(), 0);
  const int32_t records = song->mKarVirtualTrack->mNEvents;
  ASSERT_GT(records, 300);

  // Two thirds of the song sung, in batches the karaoke box holds.
  for (int32_t i = 0; i < records * 2 / 3; ++i) {
    Queue(song, i);
    if (i % 100 == 99) kar->Flush();
  }
  kar->Flush();
  ASSERT_TRUE(FinishScrolling(*control));

  const int past = LastSung(*control);
  ASSERT_GT(past, 0);
  QTextCursor at(control->document());
  at.setPosition(past);
  const QRect sung = control->cursorRect(at);
  EXPECT_GT(control->verticalScrollBar()->value(), 0) << "the view never moved";
  EXPECT_GE(sung.top(), 0);
  EXPECT_LE(sung.bottom(), control->viewport()->height());
}
