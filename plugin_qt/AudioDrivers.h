#pragma once
// The audio drivers of FluidSynth that the player's outputs try, in order,
// after FluidSynth's own default: the plug-in's synthesizer and the break music.
inline constexpr const char* kAudioDrivers[] = {"pulseaudio", "jack", "alsa", "sdl2"};
