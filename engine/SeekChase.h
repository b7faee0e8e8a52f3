#pragma once
// What a seek sends before playing on: the state the song has built up before
// the reader's position. The tempo in force there, and per channel the last
// program change (with the bank selected for it), pitch bend, sound-shaping
// controllers and registered parameter settings, sent in the order in which
// the song set their last values. Notes are never chased: a note held across
// the new date is not struck again.
class IndSong;
class IndReader;

/// Sends the chase for song up to reader's cursors (every event before them
/// counts; an exhausted track counts whole) and sets the engine's tempo. Runs
/// with the engine lock held; allocates (transport thread only).
void ChaseSongState(const IndSong& song, IndReader& reader);
