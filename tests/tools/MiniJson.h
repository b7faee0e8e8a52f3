#pragma once
// A strict little JSON parser for the tests: it accepts exactly the grammar of
// RFC 8259 (strings must be valid UTF-8) and gives a tree to inspect.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  bool integral = false;  // the number was written without fraction or exponent
  std::string text;       // a string's value, in UTF-8
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  bool Has(const std::string& key) const { return members.count(key) != 0; }
  const JsonValue& operator[](const std::string& key) const { return members.at(key); }
  const JsonValue& operator[](std::size_t i) const { return items.at(i); }
  int64_t Int() const { return static_cast<int64_t>(number); }
};

/// The value that the whole of text is (surrounding white space allowed), or
/// nullopt with *error set when text is not exactly one JSON value.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error);

/// The bytes whose Latin-1 reading a UTF-8 string is: one byte per code point;
/// nullopt when a code point is above U+00FF.
std::optional<std::string> Latin1Bytes(const std::string& utf8);
