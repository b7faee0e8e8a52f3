#pragma once
// Which SoundFont the VYRQT synthesizer loads. The plug-in shows its host
// only the five entry points, so a host (vyrplay --soundfont, a test that
// needs particular samples, a user) names the SoundFont in the environment;
// it is read when a synthesizer starts (at VYRP_Create, or when an offline
// synthesizer is made). Unset or empty: the first General MIDI SoundFont
// installed, as before.
constexpr const char* kVyrqtSoundFontVariable = "VYRQT_SOUNDFONT";
