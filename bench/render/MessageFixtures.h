#pragma once
// Small songs that use what a plain General MIDI song leaves out: pressure,
// bank variations, the fine halves of controllers, registered and
// non-registered parameters with data entry and increments, and the GM, GS and
// XG resets with a GS drum part. Made with the project's SMF writer.
#include <string>
#include <utility>
#include <vector>

#include "midi/smfwrite/SmfWriter.h"

/// Each fixture's name and its file's bytes.
std::vector<std::pair<std::string, smf::Bytes>> MessageFixtures();
