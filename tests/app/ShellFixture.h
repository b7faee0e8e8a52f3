#pragma once
// The player's shell built in the test process as start-up builds it: the
// engine on the real clock and timer thread, both windows offscreen, the
// karaoke display and engine, the background thread, and a recording device
// in place of the output. Messages for the user are collected, not shown.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "app/karaokewindow/KaraokeDialog.h"
#include "app/mainwindow/MainDialog.h"
#include "app/queue/QueuePlayer.h"
#include "app/settings/PrefsStore.h"
#include "app/Shell.h"
#include "app/ShellGlobals.h"
#include "app/UserMessage.h"
#include "engine/MIDIPlayerEngine.h"
#include "output/OutputChoice.h"
#include "session/PlayerSession.h"
#include "tests/karaoke/QtTestApp.h"
#include "tests/support/PrivateDir.h"
#include "tests/support/RecordingDevice.h"
#include "tests/support/SmfBytes.h"

namespace shelltest {

/// A private, empty settings folder for this test process, set before the
/// first settings object exists.
inline const std::string& ConfigDir() { return UsePrivateConfigDir(); }

/// A folder for the files a test opens.
inline std::string FileDir() { return PrivateDir() + "/files"; }

inline std::string WriteFile(const std::string& name, const smf::Bytes& bytes) {
  mkdir(FileDir().c_str(), 0700);
  const std::string path = FileDir() + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

/// A format-0 song of one note on key held for about twenty seconds.
inline smf::Bytes LongSong(uint8_t key) {
  return smf::File(0, 96)
      .Add(smf::Track().Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(96 * 40, 0, key).End())
      .ToBytes();
}

/// Serves this thread's events until done() or about limit has passed (then
/// the caller's expectation fails, never a timing bound of its own). A
/// condition that waits for the song to reach a place needs that much song
/// time and a loaded machine's delay on top: give it a limit of its own.
inline bool ServeUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

/// Opens path as the user opens one song (the queue's Open: the Open dialog,
/// a drop, the command line) and serves events until the queue has opened it
/// (playing, or installed to start once the sound is in) or told why not.
inline void OpenSong(const std::string& path) {
  QueuePlayer* queue = TheShell().queue;
  ASSERT_NE(queue, nullptr) << "no shell to open " << path << " in";
  queue->Open({QFile::decodeName(path.c_str())});
  ASSERT_TRUE(ServeUntil([queue] { return !queue->Loading(); })) << "the queue is still opening " << path;
}

/// Runs answer on the modal dialog of type T once it is up (and ready() holds
/// for it: shown on the screen, say), as a user answers it.
template <typename T>
void AnswerModal(std::function<void(T*)> answer, std::function<bool(T*)> ready = {}) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, ready] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || (ready && !ready(dialog))) return;
    poll->stop();
    poll->deleteLater();
    answer(dialog);
  });
  poll->start(10);
}

struct Message {
  QString title;
  QString text;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigDir();
    QtTestApp();
    mPreviousSink = SetUserMessageSink([this](const QString& title, const QString& text) {
      mMessages.push_back({title, text});
    });
    StartShell();
  }

  void TearDown() override {
    if (gMainDialog) StopShell();
    SetUserMessageSink(mPreviousSink);
  }

  /// Start-up as the program does it, with the recording device.
  void StartShell() {
    LoadVYRPrefs();
    CreateShell();
    mDevice = new RecordingDevice(&mDevicesDestroyed);
    InstallDevice(mDevice, QString::fromLatin1(kUsingPortText));
    StartBackgroundThread();
    AdjustButtons(gMainDialog);
  }

  /// The user closes the main window; the program ends as it does.
  void StopShell() {
    gMainDialog->close();
    RunEventLoop();
    ShutDownShell();
    mDevice = nullptr;
  }

  static QPushButton* Button(int id) { return qobject_cast<QPushButton*>(gMainDialog->Control(id)); }
  static std::string Line() { return gMainDialog->Line().toStdString(); }

  RecordingDevice* mDevice = nullptr;
  std::atomic<int> mDevicesDestroyed{0};
  std::vector<Message> mMessages;
  UserMessageSink mPreviousSink;
};

}  // namespace shelltest
