// The synthesizer plug-in (VYRQT) playing a General MIDI SoundFont: the
// player's first choice, with the plug-in's own default SoundFont, or a
// SoundFont the user chose.
#include "output/JackMidiOut.h"
#include "output/OutputBackEnds.h"
#include "output/SoundFonts.h"
#include "output/VYRPluginDevice.h"
#include "platform/VyrError.h"

namespace {

MIDIDevice* OpenDefault(const char* pluginFileName) {
  SilenceJackMessages();  // the plug-in's audio may go to JACK
  return new VYRPluginDevice(nullptr, pluginFileName);
}

std::string DefaultFailure(const std::string& error) {
  return "The synthesizer plug-in could not be used (" + error + ")";
}

MIDIDevice* OpenChosen(const std::string& soundFont, const char* pluginFileName) {
  // Said in words before FluidSynth is asked, which would only say it failed.
  const std::string problem = SoundFontProblem(soundFont);
  if (!problem.empty()) throw NoOutputError("the SoundFont " + soundFont + " cannot be used: " + problem + ".");
  SilenceJackMessages();
  try {
    return new VYRPluginDevice(nullptr, pluginFileName, soundFont.c_str());
  } catch (const VyrError& e) {
    throw NoOutputError("the synthesizer could not play the SoundFont " + soundFont + " (" + e.what() + ").");
  }
}

std::string Shown(const std::string& name, const std::string& path) { return name + "\n    " + path; }

std::string Describe(const std::string& soundFont) { return Shown(SoundFontName(soundFont), soundFont); }

SoundOffers Offers() {
  SoundOffers offers;
  for (const InstalledSoundFont& font : InstalledSoundFonts())
    offers.offers.push_back({font.path, Shown(font.name, font.path)});
  return offers;
}

}  // namespace

extern const OutputBackEnd kPluginBackEnd = {
    .line = kUsingPluginText,
    .plugin = true,
    .choice = &SoundRequest::soundFont,
    .heading = "SoundFonts",
    .openDefault = OpenDefault,
    .defaultFailure = DefaultFailure,
    .openChosen = OpenChosen,
    .offers = Offers,
    .same = SameSoundFontFile,
    .describe = Describe,
};
