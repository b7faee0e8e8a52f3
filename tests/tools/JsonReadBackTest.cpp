// What the writer writes, read back by a standard parser (Qt's): every byte value
// survives as its Latin-1 character, numbers and literals keep their kinds.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QString>

#include <algorithm>
#include <string>

#include "tests/tools/JsonRead.h"
#include "tools/vyrinfo/JsonWriter.h"

TEST(JsonWriter, QtReadsWhatItWrites) {
  std::string bytes;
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

  // JSON allows no raw control character in a string; Qt's parser would take one.
  EXPECT_TRUE(std::none_of(w.Text().begin(), w.Text().end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      << w.Text();
  std::string error;
  const auto v = ParseJsonObject(w.Text(), &error);
  ASSERT_TRUE(v.has_value()) << error;
  EXPECT_TRUE((*v)["all bytes"].toString() == QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
  EXPECT_EQ((*v)["n"][0].toInteger(), -2147483648LL);
  EXPECT_TRUE(IsInteger((*v)["n"][0]));
  EXPECT_TRUE(IsInteger((*v)["n"][1]));
  EXPECT_TRUE((*v)["t"].isBool());
  EXPECT_TRUE((*v)["t"].toBool());
  EXPECT_TRUE((*v)["z"].isNull());
}
