#pragma once
// Text from one character encoding to another, through the C library's iconv.
#include <optional>
#include <string>
#include <string_view>

namespace playlist {

/// `text` converted from `from` to `to` (iconv names); nothing when iconv
/// does not know either encoding or the text holds a byte sequence `from`
/// cannot read or `to` cannot write. Equal names return the text unchanged.
std::optional<std::string> Recode(std::string_view text, const std::string& from, const std::string& to);

}  // namespace playlist
