#pragma once
// The karaoke window's choice of encoding for the song's lyrics: a context menu
// on the lyrics, the choice remembered for each song in the song library's
// database (app/library/SongLibrary.h). Earlier versions kept the choices under the
// settings key "lyricsEncodings" (a map from the song file's absolute path to
// an encoding's name): they are moved to the database once.
#include <functional>
#include <optional>

#include <QString>

#include "lyrics/TextEncoding.h"

class QWidget;

/// A right click on lyrics gives one menu: the entries of lyrics' window (its
/// colour schemes), then "Encoding": "Automatic", naming the encoding
/// detected, and the encodings lyrics come in; a choice redraws the song's
/// lyrics in it and is remembered for the song.
void InstallEncodingMenu(QWidget* lyrics);
/// Called before a song is loaded: its lyrics will be decoded in the encoding
/// remembered for path, if any, else in the one detected.
void UseEncodingChosenFor(const QString& path);
/// The encoding remembered for the song at path.
std::optional<TextEncoding> EncodingChosenFor(const QString& path);
/// The encoding every text of the loaded song is shown in (titles, track
/// names, lyrics): the karaoke engine's, the user's choice above the one
/// detected; UTF-8 (a stray byte read as Windows-1252) without a session.
TextEncoding SongEncodingInUse();
/// Called after the user chose another encoding for the loaded song: its
/// texts outside the lyrics are shown anew. Set by the shell.
void OnEncodingChosen(std::function<void()> shownAnew);
/// The choices of the settings key "lyricsEncodings" into the library's
/// database, and the key out of the settings; nothing without the key, or
/// while the database cannot be written (the key stays for the next start).
void MoveEncodingChoicesToLibrary();
