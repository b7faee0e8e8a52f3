#pragma once
// The ways the player makes sound, one row each (output/backends/): choosing
// the default output, opening the one a user chose and listing what can be
// chosen in the Sound dialog all read this table. A new back end is a file of
// its own (listed in output/CMakeLists.txt), a row in OutputBackEnds.cpp and
// the field of SoundRequest that names its choices.
#include <string>
#include <vector>

#include "output/OutputChoice.h"

class MIDIDevice;

/// One sound a back end offers a user.
struct SoundOffer {
  std::string choice;  // what the request's field holds for it
  std::string text;    // what the list shows (UTF-8)
};

/// What a back end offers now; with none, noneText says why ("" says nothing).
struct SoundOffers {
  std::vector<SoundOffer> offers;
  std::string noneText;
};

struct OutputBackEnd {
  /// What the player says while it plays through this back end.
  const char* line;
  /// The synthesizer plug-in (OutputChoice::plugin).
  bool plugin;
  /// The field of a SoundRequest that chooses this back end, and which of its sounds.
  std::string SoundRequest::*choice;
  /// The heading of its sounds in the Sound dialog.
  const char* heading;
  /// Its own default device, new; throws VyrError when it has none.
  MIDIDevice* (*openDefault)(const char* pluginFileName);
  /// Its part of the sentence when no back end can play, given the VyrError's what().
  std::string (*defaultFailure)(const std::string& error);
  /// The chosen sound's device, new; throws NoOutputError saying in words why not.
  MIDIDevice* (*openChosen)(const std::string& choice, const char* pluginFileName);
  /// What a user can choose now.
  SoundOffers (*offers)();
  /// Whether two choices name one sound (one file by two names, say).
  bool (*same)(const std::string& a, const std::string& b);
  /// The list's text for a sound in use that is not offered (a file browsed
  /// for); nil when such a sound is not listed.
  std::string (*describe)(const std::string& choice);
};

/// Every back end, in the order the default output tries them.
const std::vector<const OutputBackEnd*>& OutputBackEnds();
/// The back end that request chooses (a request fills one field at most);
/// nil for the default.
const OutputBackEnd* BackEndOf(const SoundRequest& request);
