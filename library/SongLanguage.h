#pragma once
// The language a song is sung in, as a short code ("en", "ru"), for the
// library's language filter.
#include <string>
#include <string_view>

/// From the '.kar' language tag ("ENGL", "RUS") when the song has one, else
/// from the script of its words (UTF-8) and, for Latin script, its commonest
/// small words; "" when nothing tells.
std::string SongLanguage(std::string_view languageTag, std::string_view words);
