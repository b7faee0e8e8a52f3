/*
 * Checks the karaoke text control through CWinKar: lyrics go in as bytes, ranges are highlighted
 * by byte offset, and the outcome is read back from the QTextEdit as plain text or as one mark per
 * character. The fixture builds a new control and wrapper for each test, so nothing carries over
 * between them. Within a test, text is set before it is highlighted, because setting it again
 * wipes the colours. The last test makes the same calls from a second thread while the control's
 * own thread serves events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include "karaoke/CWinKar.h"
#include "tests/karaoke/HighlightMarks.h"
#include "tests/karaoke/QtTestApp.h"

using namespace std::string_literals;

namespace {

class CWinKarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: Qt cannot construct a widget before the application object exists.
    QtTestApp();
    edit = std::make_unique<QTextEdit>();
    kar = std::make_unique<CWinKar>(edit.get());
  }

  void Set(const std::string& bytes) { kar->SetText(bytes.data(), int32_t(bytes.size())); }

  std::string Marks() const { return HighlightMarks(*edit); }

  // Takes the length from the handle's size, not from a terminator, so zero bytes inside the
  // lyrics survive the comparison.
  std::string HandleBytes() {
    Handle h = kar->GetTextHandle();
    return std::string(reinterpret_cast<const char*>(*h), size_t(GetHandleSize(h)));
  }

  // Declared before kar so that it is destroyed after it: kar holds a plain pointer to this
  // control.
  std::unique_ptr<QTextEdit> edit;
  std::unique_ptr<CWinKar> kar;
};

}  // namespace

TEST_F(CWinKarTest, ControlIsReadOnlyNotDisabledAndCentredOnDarkBlue) {
  Set("\r\nHello\r\nworld\r\n");
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 0, 92));
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
    EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignHCenter) << b.text().toStdString();
  EXPECT_EQ(edit->toPlainText(), QString("\nHello\nworld\n"));
  EXPECT_EQ(Marks(), "|ggggg|ggggg|");
}

TEST_F(CWinKarTest, HighlightsAccumulateInEitherOrder) {
  struct Case {
    // Start and end byte offsets, end excluded: {2, 5} colours bytes 2, 3 and 4, "Hel".
    std::vector<std::pair<int16_t, int16_t>> calls;
    std::string marks;
  };
  // Text: CR LF H e l l o CR LF w o r l d; bytes 0..13.
  const Case cases[] = {
      {{{2, 5}}, "|YYYgg|ggggg"},
      {{{2, 5}, {9, 12}}, "|YYYgg|YYYgg"},
      {{{7, 3}}, "|gYYYY|ggggg"},          // positions 3 to 6
      {{{2, 4}, {5, 7}, {9, 14}}, "|YYgYY|YYYYY"},
      {{{-5, 3}, {12, 400}}, "|Ygggg|gggYY"},  // brought to the text's bounds
      {{{4, 4}}, "|ggggg|ggggg"},          // empty range
  };
  for (const Case& c : cases) {
    // Also wipes the previous case's highlight, as the cases share one control.
    Set("\r\nHello\r\nworld");
    for (auto [a, b] : c.calls) kar->HiliteText(a, b);
    EXPECT_EQ(Marks(), c.marks) << c.marks;
  }
}

TEST_F(CWinKarTest, SetTextRemovesAllHighlight) {
  Set("\r\nabc def");
  kar->HiliteText(2, 5);
  kar->HiliteText(6, 9);
  EXPECT_EQ(Marks(), "|YYYgYYY");
  Set("\r\nabc def");
  EXPECT_EQ(Marks(), "|ggggggg");
}

TEST_F(CWinKarTest, CrLfCountsTwoBytesButIsOneBreak) {
  Set("\r\nab\r\ncd");
  // c is byte 6 but document position 4, since each of the two CR LF pairs before it shrinks to
  // one position.
  kar->HiliteText(6, 8);  // c d
  EXPECT_EQ(Marks(), "|gg|YY");
}

TEST_F(CWinKarTest, ClearTextKeepsTheCopyOfTheText) {
  // The s suffix keeps all 13 bytes; a plain literal would end at the zero byte.
  const std::string text = "\r\nSome\0lyrics"s;
  Set(text);
  EXPECT_EQ(HandleBytes(), text);
  kar->ClearText();
  EXPECT_TRUE(edit->toPlainText().isEmpty());
  EXPECT_EQ(HandleBytes(), text);
  kar->HiliteText(0, 5);  // nothing on display: nothing to colour
  EXPECT_TRUE(edit->toPlainText().isEmpty());
}

TEST_F(CWinKarTest, EmptyTextShowsNothingAndLeavesAnEmptyHandle) {
  Set("\r\nabc");
  Set("");
  EXPECT_TRUE(edit->toPlainText().isEmpty());
  EXPECT_EQ(GetHandleSize(kar->GetTextHandle()), 0);
}

TEST_F(CWinKarTest, Windows1252AndUtf8LyricsShowAndHighlightTheRightCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    // Byte offsets, not characters. In the last case 10 is the second byte of â, and the whole
    // letter is still coloured.
    std::pair<int16_t, int16_t> range;
    QString shown;
    std::string marks;
  };
  const Case cases[] = {
      // "Chère âme": è and â one byte each.
      {"cp1252", "\r\nCh\xE8re \xE2me", {4, 7}, QString::fromUtf8("\nCh\xC3\xA8re \xC3\xA2me"), "|ggYYYgggg"},
      // Same words in UTF-8: è is bytes 4-5, â bytes 9-10.
      {"utf8", "\r\nCh\xC3\xA8re \xC3\xA2me", {4, 6}, QString::fromUtf8("\nCh\xC3\xA8re \xC3\xA2me"), "|ggYgggggg"},
      {"utf8 half", "\r\nCh\xC3\xA8re \xC3\xA2me", {10, 13}, QString::fromUtf8("\nCh\xC3\xA8re \xC3\xA2me"), "|ggggggYYY"},
  };
  for (const Case& c : cases) {
    Set(c.bytes);
    kar->HiliteText(c.range.first, c.range.second);
    EXPECT_EQ(edit->toPlainText(), c.shown) << c.name;
    EXPECT_EQ(Marks(), c.marks) << c.name;
  }
}

TEST_F(CWinKarTest, CallFromAnotherThreadRunsOnTheControlThread) {
  QThread* changedOn = nullptr;
  // A direct connection runs the lambda on whichever thread changes the document; a queued one
  // would always report the control's thread and prove nothing.
  QObject::connect(edit->document(), &QTextDocument::contentsChanged, edit.get(),
                   [&] { changedOn = QThread::currentThread(); }, Qt::DirectConnection);
  std::atomic<bool> done{false};
  std::string seenAfterCall;
  std::thread worker([&] {
    const std::string text = "\r\nfrom the background";
    kar->SetText(text.data(), int32_t(text.size()));
    kar->HiliteText(2, 6);
    // The call has returned: the copy is there for the caller to read.
    Handle h = kar->GetTextHandle();
    seenAfterCall.assign(reinterpret_cast<const char*>(*h), size_t(GetHandleSize(h)));
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joined only after the event loop above: blocking here earlier would leave the worker waiting
  // for a thread that serves no events.
  worker.join();
  EXPECT_EQ(changedOn, QThread::currentThread());
  EXPECT_EQ(seenAfterCall, "\r\nfrom the background");
  EXPECT_EQ(Marks(), "|YYYY" + std::string(15, 'g'));
}
