#pragma once
// vyrplay --render: a whole song rendered offline to a sound file.
#include <string>

/// Renders songPath into outPath (a name that SoundFileSink::FormatFor takes)
/// through the plug-in's synthesizer, driven by the engine on its virtual
/// clock: a progress bar on standard error while it runs (on a terminal), a
/// summary on standard output at the end. outPath is replaced only by a
/// complete file; until then it stays as it was. The exit status: 0 when
/// written, 1 when the song cannot be played, no SoundFont is installed or the
/// file cannot be written (the reason on standard error), 130 when stopped by
/// SIGINT, SIGTERM or SIGHUP.
int RenderSongToFile(const std::string& outPath, const char* songPath);
