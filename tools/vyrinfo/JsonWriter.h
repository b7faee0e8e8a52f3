#pragma once
// A small streaming JSON writer: values are appended in order and separators are
// placed automatically. Text arrives as raw bytes and is decoded as Latin-1 (one
// character per byte), so every byte of a file's text survives in valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  // Misuse (a close that does not match, a key outside an object or twice in a
  // row) raises 'asrt': a malformed document is never produced silently.

  /// Opens an object or an array, as a value of the current container.
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();

  /// Writes the member name of the next value; only inside an object.
  void Key(std::string_view name);

  /// The bytes as a JSON string, each byte one Latin-1 character, escaped as needed.
  void Latin1String(std::string_view bytes);
  void Latin1String(const void* bytes, std::size_t length);
  /// Text in UTF-8 as a JSON string, escaped as needed.
  void Utf8String(std::string_view text);
  void Int(int64_t value);
  /// A number in [0, 1] (a share, a confidence) with two decimals: "0.87".
  void Fraction(double value);
  void Bool(bool value);
  void Null();

  /// The text written so far; a complete document once every container is closed.
  const std::string& Text() const { return mText; }

 private:
  void BeforeValue();
  void WriteString(std::string_view bytes, bool latin1 = true);
  void Open(char open, char close);
  void Close(char close);

  struct Container {
    char close;     // the bracket that ends it
    bool hasValue;  // a separator goes before the next value
  };
  std::string mText;
  std::vector<Container> mOpen;
  bool mAfterKey = false;
};
