#pragma once
// The player's life: start-up in a fixed order, the event loop with its quit
// handshake, and shutdown in a fixed order. VyrMain strings them together;
// tests drive the steps one by one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

class ChannelsWindow;
class LibraryWindow;
class MIDIDevice;
class QueuePlayer;
class QueueWindow;
class SongLibrary;
namespace requests {
class RequestsPanel;
}

/// The whole program on the arguments of main: builds the system, opens the
/// command-line file, serves events until the main window is closed and the
/// background thread has ended, then shuts down. whenRunning, when given, runs
/// just before the event loop (tests observe the program through it). A
/// start-up that cannot go on is told to the user. Returns 0 once the user (or
/// a quit signal) has ended it, 1 when start-up failed.
int VyrMain(int argc, char** argv, const std::function<void()>& whenRunning = {});

/// Asks for a raised process priority (nice -10); a refusal is ignored.
void RaiseProcessPriority();
/// The player session (the engine on the system clock), the karaoke window, the main window (both
/// shown, with icon 800), the karaoke display and engine, and the preferences
/// applied. Throws 'nilP' for a missing window, icon or control.
void CreateShell();
/// Shows line on line 103 and hands device (owned from here on) to the engine.
void InstallDevice(MIDIDevice* device, const QString& line);
/// Starts the session's background thread at idle priority (a refused
/// priority is ignored): engine passes and slider updates while a song runs
/// and once after each transport operation, asleep otherwise, until the end is
/// requested.
void StartBackgroundThread();
/// Serves events until the background thread has ended; closing the main
/// window asks it to end. Returns at once when there is none to wait for.
void RunEventLoop();
/// The stored queue restored, then the songs given on the command line opened
/// (one plays now, several fill the queue, a playlist replaces it); returns
/// once the first is in, serving events meanwhile.
void OpenStartupSongs(const std::vector<std::string>& songs);
/// What the shell makes besides the engine's front-end globals
/// (app/ShellGlobals.h) and hands to those who need it; each is nil before
/// CreateShell and after ReleaseShell.
struct ShellParts {
  ChannelsWindow* channels = nullptr;
  QueuePlayer* queue = nullptr;
  QueueWindow* queueWindow = nullptr;
  SongLibrary* library = nullptr;
  LibraryWindow* libraryWindow = nullptr;
  requests::RequestsPanel* requests = nullptr;  // in the Queue window
};
/// The shell's parts, for tests.
const ShellParts& TheShell();
/// Background passes made since the program started. The thread sleeps while
/// nothing plays; tests watch it sleep and wake through this count.
int64_t BackgroundPassCount();
/// The current placement and font stored, then ReleaseShell.
void ShutDownShell();
/// Ends the background thread (serving events until it has), then closes the
/// session (PlayerSession::Close: the karaoke engine, the main and Channels
/// windows, the engine with its device, the last song), then deletes the
/// karaoke display and window.
/// Whatever start-up did not make is skipped.
void ReleaseShell();
