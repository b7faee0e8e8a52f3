#pragma once
// What the user is told when a song cannot be opened or played: the one place
// that words the loader's results and raised errors, for every front end
// (the window, vyrplay, vyrinfo). Each sentence names the file in quotation
// marks, byte for byte, and ends with a full stop.
#include <exception>
#include <string>

#include "songload/SongLoader.h"

/// Why a file could not be opened (LFileStream::OpenError), in words:
/// "No such file or directory", "it is a named pipe, not a file", ...
std::string OpenErrorReason(int openError);
/// What a raised error says, in words: "it has more than 96 tracks", ...
std::string LoadErrorReason(const std::exception& raised);

/// "\"PATH\" cannot be opened: REASON."
std::string CannotOpenMessage(const char* path, const std::string& reason);
/// The sentence for an error raised while path was loaded.
std::string LoadErrorMessage(const char* path, const std::exception& raised);
/// "\"PATH\" is not a MIDI file."
std::string NotMidiMessage(const char* path);
/// "\"PATH\" cannot be played: its time division is zero, ..."
std::string UnplayableDivisionMessage(const char* path);
/// The sentence for a load that gave no song to play: a file that could not be
/// opened, is not a MIDI file or has a division that cannot be timed; empty when
/// the song can be played.
std::string LoadProblemMessage(const char* path, const SongLoadResult& loaded);
