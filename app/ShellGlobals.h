#pragma once
// The shell's process-wide state: one of each, made at start-up, read by the
// dialogs, the song opener and the background thread.
#include <atomic>

class MainDialog;
class KaraokeDialog;
class CWinKar;
class PlayerSession;

/// The main window; nil before start-up and after shutdown.
extern MainDialog* gMainDialog;
/// The karaoke window; lives until shutdown, only hidden and shown.
extern KaraokeDialog* gKaraokeDialog;
/// The lyrics display over the karaoke window's text control.
extern CWinKar* gKarDisplay;
/// The player session: the engine, the karaoke engine, the background thread
/// and the song; nil before start-up and after shutdown.
extern PlayerSession* gSession;

/// Set by the user-interface thread once the main window was closed (or a quit
/// signal came): RunEventLoop then asks the session's background thread to end
/// after its current pass. docs/threads.md has the quit handshake.
extern std::atomic<bool> gEndRequested;
/// Set by the background thread as its last act: the user-interface thread may
/// shut down.
extern std::atomic<bool> gBkgThreadEnded;
/// False while the user drags the slider's thumb: the background thread then
/// leaves the slider alone.
extern std::atomic<bool> gUpdateProgress;
