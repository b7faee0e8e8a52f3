#pragma once
// Which SoundFont the VYRQT synthesizer loads when its host names none (a
// host that has one gives it through VYRP_CreateWithSoundFont): one named in
// the environment (vyrplay --render, a test that needs particular samples, a
// user), read when a synthesizer starts (at VYRP_Create, or when an offline
// synthesizer is made). Unset or empty: the first General MIDI SoundFont
// installed.
constexpr const char* kVyrqtSoundFontVariable = "VYRQT_SOUNDFONT";
