/*
 * Pins the exact text JsonWriter gives: separators, string escapes and two-decimal fractions,
 * compared whole so that one stray space or comma fails. The misuse test instead expects a
 * VyrError from the call that breaks the order of keys, values and closings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/VyrError.h"
#include "tools/vyrinfo/JsonWriter.h"

TEST(JsonWriter, NestedContainersGetTheirSeparators) {
  JsonWriter w;
  w.BeginObject();
  w.Key("a");
  w.Int(-1);
  w.Key("b");
  w.BeginArray();
  w.BeginArray();
  w.Int(1);
  w.Int(2);
  w.EndArray();
  w.BeginObject();
  w.EndObject();
  w.Null();
  w.EndArray();
  w.Key("c");
  w.Bool(false);
  w.Key("d");
  w.Bool(true);
  w.EndObject();
  EXPECT_EQ(w.Text(), R"({"a":-1,"b":[[1,2],{},null],"c":false,"d":true})");
}

TEST(JsonWriter, BytesBecomeLatin1CharactersInUtf8) {
  struct Case {
    // A std::string, so that a NUL byte can be part of the input: the control-character case gives
    // its length, 4.
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\xe9t\xe9", "\"\xc3\xa9t\xc3\xa9\""},                  // é in Latin-1
      {"\x80\xbf\xc0\xff", "\"\xc2\x80\xc2\xbf\xc3\x80\xc3\xbf\""},
      {"\xc3\xa9", "\"\xc3\x83\xc2\xa9\""},                    // UTF-8 input stays two bytes
  };
  for (const Case& c : cases) {
    JsonWriter w;
    w.Latin1String(c.bytes);
    EXPECT_EQ(w.Text(), c.json);
  }
}

// A new writer for each wrong call, so nothing left by an earlier throw matters.
TEST(JsonWriter, MisuseIsRefused) {
  JsonWriter closeFirst;
  EXPECT_THROW(closeFirst.EndArray(), VyrError);

  JsonWriter wrongClose;
  wrongClose.BeginObject();
  EXPECT_THROW(wrongClose.EndArray(), VyrError);

  JsonWriter twoKeys;
  twoKeys.BeginObject();
  twoKeys.Key("a");
  EXPECT_THROW(twoKeys.Key("b"), VyrError);

  JsonWriter keyInArray;
  keyInArray.BeginArray();
  EXPECT_THROW(keyInArray.Key("a"), VyrError);

  JsonWriter valueWithoutKey;
  valueWithoutKey.BeginObject();
  EXPECT_THROW(valueWithoutKey.Int(1), VyrError);

  JsonWriter closeAfterKey;
  closeAfterKey.BeginObject();
  closeAfterKey.Key("a");
  EXPECT_THROW(closeAfterKey.EndObject(), VyrError);
}

TEST(JsonWriter, FractionsWithTwoDecimalsWithinZeroAndOne) {
  JsonWriter w;
  w.BeginArray();
  // 0.125 is exact in binary, a true tie, and goes to the even digit: 0.12. 1.5 and -0.2 are held
  // to the range, the latter without a minus sign.
  for (double v : {0.0, 0.125, 0.996, 1.0, 1.5, -0.2}) w.Fraction(v);
  w.EndArray();
  EXPECT_EQ(w.Text(), "[0.00,0.12,1.00,1.00,1.00,0.00]");
}
