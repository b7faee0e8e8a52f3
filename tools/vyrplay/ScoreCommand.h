#pragma once
// vyrplay --score VOICE FILE: a recording of a singer scored against the
// song's melody, offline.
#include <optional>
#include <string>
#include <vector>

#include "lyrics/TextEncoding.h"
#include "scoring/SongScore.h"

/// The voice in the sound file at path (mixed down to mono), every 10 ms;
/// nothing (the reason in *error) when it cannot be read as sound.
std::optional<std::vector<VoiceFrame>> TrackSoundFile(const std::string& path, std::string* error);

/// Prints each line's score ("line 3: 87  Up above the world so high,", a dash
/// for a line without melody notes) and last "score N/100". The exit status:
/// 0 when scored, 1 when the song or the voice cannot be read or the song has
/// no words or no melody (the reason on standard error).
int ScoreCommand(const char* voicePath, const char* songPath, const ScoreOptions& options,
                 const std::optional<TextEncoding>& encoding);
