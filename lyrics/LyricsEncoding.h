#pragma once
// How a song's lyrics and titles are decoded, decided once for the song from
// all their bytes: valid UTF-8 first; else the charset detector (uchardet),
// with the '.kar' language tag ("@LRUS", "@LENGL") as a strong hint.
#include <optional>
#include <string>
#include <string_view>

#include "lyrics/KarLyrics.h"
#include "lyrics/TextEncoding.h"

/// The encoding of bytes, texts written in one encoding. kUtf8 when they are
/// all valid UTF-8 (plain ASCII included). Otherwise the detector's answer,
/// with two corrections: an ISO-8859 answer for bytes that hold 0x80-0x9F
/// (controls there, punctuation in Windows code pages) becomes its Windows
/// sibling; and an answer of another script than languageTag's language
/// becomes that language's usual code page, unless the tag is of a Latin
/// script while most letters are not Latin (a tag left from a template). An
/// answer of a non-Latin script for bytes whose letters are mostly ASCII is
/// taken for Windows-1252; in such bytes, a DOS or Mac code page for the
/// Windows one of its script, and bytes above ASCII only in 0x80-0x9F for
/// Windows-1252 (quotes and dashes). kWindows1252 when nothing else holds.
TextEncoding DetectEncoding(std::string_view bytes, std::string_view languageTag);

/// The text after "@L" of the first information line that starts so, among
/// the text events of song's file tracks; empty without one.
std::string KarLanguageTag(const IndSong* song);

/// DetectEncoding of the lyrics text and the titles together.
TextEncoding LyricsEncoding(const UHandle& text, const KarTitles& titles, std::string_view languageTag = {});
/// The same with song's language tag.
TextEncoding SongLyricsEncoding(const IndSong* song, const UHandle& text, const KarTitles& titles);

/// The one encoding of every text of song (lyrics, titles, track names): the
/// user's choice above the one detected (SongLyricsEncoding of its lyrics
/// text and titles).
TextEncoding SongTextEncoding(const std::optional<TextEncoding>& choice, const TextEncoding& detected);
/// The same for a song not loaded for singing, its lyrics read here.
TextEncoding SongTextEncoding(const std::optional<TextEncoding>& choice, const IndSong* song);
