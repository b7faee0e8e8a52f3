// The test parser itself: it must refuse what is not JSON, or the corpus sweep
// would prove nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/MiniJson.h"
#include "tools/vyrinfo/JsonWriter.h"

TEST(MiniJson, RefusesWhatIsNotJson) {
  // Not just broken syntax: raw control bytes, malformed UTF-8, a lone surrogate escape and a
  // repeated key must be refused too.
  const std::string bad[] = {
      "",          "{",          "{\"a\":1,}",   "[1 2]",     "{\"a\" 1}",  "{a:1}",
      "01",        "1.",         "-",            "tru",       "\"a",        "\"\\x\"",
      "{} {}",     "\"\x01\"",   "\"\xC3\"",     "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
      "\"\\uD800\"", "{\"a\":1,\"a\":2}",
  };
  for (const std::string& text : bad) {
    // Fresh for each text, so a message left by the previous one cannot satisfy the check below.
    std::string error;
    EXPECT_FALSE(ParseJson(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(MiniJson, ReadsWhatTheWriterWrites) {
  std::string bytes;
  // The counter is an int because a char could never reach 256. The string therefore holds NUL,
  // the quote, the backslash and the bytes from 0x80 up, which escaping and UTF-8 must carry
  // unchanged.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  JsonWriter w;
  w.BeginObject();
  w.Key("all bytes");
  w.Latin1String(bytes);
  w.Key("n");
  w.BeginArray();
  w.Int(-2147483648LL);
  w.Int(0);
  w.EndArray();
  w.Key("t");
  w.Bool(true);
  w.Key("z");
  w.Null();
  w.EndObject();

  std::string error;
  const auto v = ParseJson(w.Text(), &error);
  ASSERT_TRUE(v.has_value()) << error;
  EXPECT_EQ(Latin1Bytes((*v)["all bytes"].text), bytes);
  EXPECT_EQ((*v)["n"][0].Int(), -2147483648LL);
  EXPECT_TRUE((*v)["n"][1].integral);
  EXPECT_TRUE((*v)["t"].boolean);
  EXPECT_EQ((*v)["z"].kind, JsonValue::Kind::Null);
}
