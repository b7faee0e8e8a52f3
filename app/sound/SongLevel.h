#pragma once
// Loudness matching in the window player: every song at one loudness, measured
// on a thread of its own (LoudnessWorker, kept in the song library's
// database), unless the setting "loudnessMatching" turns it off (every song at
// its file's own level, 0 dB).
#include <string>

class PlayerSession;

/// The measuring thread started, its results delivered to the application's
/// thread and applied to session's song. User-interface thread; before any
/// song is opened.
void StartLoudnessMatching(PlayerSession* session);
/// Waits for the measurement under way; the session is no longer reached.
/// User-interface thread.
void StopLoudnessMatching();

/// path measured in the background unless its loudness is stored: for a song
/// queued, read on the queue's thread. Any thread.
void RequestSongLoudness(const std::string& path);
/// The gain of path, the song just released for, set before it starts: its
/// measured gain at once when known, else kUnmeasuredGainDb and a glide to it
/// once measured; 0 dB with matching off. User-interface thread.
void SetSongLevelFor(const std::string& path);

/// Measurements finished since StartLoudnessMatching.
int SongsMeasured();

/// The setting "loudnessMatching" (true unless stored false).
bool LoudnessMatching();
/// Stores it and applies it to the song playing. User-interface thread.
void SetLoudnessMatching(bool on);
