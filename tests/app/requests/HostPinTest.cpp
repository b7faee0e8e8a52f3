// The host's PIN: its form, the wait after wrong tries, the token it gives;
// and --requests PORT taken from the command line.
#include <gtest/gtest.h>

#include <vector>

#include "app/requests/HostPin.h"
#include "app/requests/RequestsOption.h"

namespace {

using requests::HostPin;

// Eight separate objects each draw a PIN. The list is sorted first because std::unique only drops
// neighbours that are equal. At least two different values must remain, so a chance repeat among
// the eight does not fail the test.
TEST(HostPinTest, SixDigitsAndANewOneEachStart) {
  std::vector<QString> pins;
  for (int i = 0; i < 8; ++i) pins.push_back(HostPin().Pin());
  for (const QString& pin : pins) {
    EXPECT_EQ(pin.size(), 6);
    for (const QChar c : pin) EXPECT_TRUE(c.isDigit()) << pin.toStdString();
  }
  std::sort(pins.begin(), pins.end());
  EXPECT_GT(std::unique(pins.begin(), pins.end()) - pins.begin(), 1) << "the same PIN every start";
}

// The clock handed to HostPin reads the local now by reference, so adding to now moves time on for
// the object and the test needs no sleep.
TEST(HostPinTest, WrongTriesMakeEveryTryWaitThenTheRightPinGivesTheToken) {
  auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
  HostPin pin([&now] { return now; });
  QByteArray token;
  EXPECT_FALSE(pin.Authorized(""));
  for (int i = 0; i < HostPin::kTriesBeforeWait; ++i) EXPECT_EQ(pin.TryPin("x", &token), HostPin::Login::kWrong);
  // Once the wrong tries are used up, even the right PIN is answered with kWait, and the token has
  // to stay empty. The same call succeeds after exactly kWait has passed.
  EXPECT_EQ(pin.TryPin(pin.Pin(), &token), HostPin::Login::kWait);
  EXPECT_TRUE(token.isEmpty());
  now += HostPin::kWait;
  ASSERT_EQ(pin.TryPin(pin.Pin(), &token), HostPin::Login::kAccepted);
  EXPECT_EQ(token.size(), 64);
  EXPECT_TRUE(pin.Authorized(token));
  QByteArray other = token;
  // Changes one character and is certain to change it: a leading '0' becomes '1', and anything
  // else becomes '0'. The length stays 64, so only the contents can give the refusal.
  other[0] = other[0] == '0' ? '1' : '0';
  EXPECT_FALSE(pin.Authorized(other));
  EXPECT_FALSE(pin.Authorized(token.left(63)));
  EXPECT_FALSE(pin.Authorized(""));
}

TEST(HostPinTest, SameBytesComparesWholeContents) {
  EXPECT_TRUE(requests::SameBytes("123456", "123456"));
  EXPECT_FALSE(requests::SameBytes("123456", "123457"));
  EXPECT_FALSE(requests::SameBytes("12345", "123456"));
  EXPECT_TRUE(requests::SameBytes("", ""));
}

TEST(RequestsOptionTest, ThePortIsTakenOutOfTheArguments) {
  const struct {
    std::vector<const char*> args;
    std::optional<quint16> port;
    bool wrong;
    // Compared only where wrong is false, so the rows with bad usage leave it empty.
    std::vector<std::string> left;
  } cases[] = {
      {{"vyrplayer", "a.kar"}, std::nullopt, false, {"vyrplayer", "a.kar"}},
      {{"vyrplayer", "--requests", "8090", "a.kar"}, 8090, false, {"vyrplayer", "a.kar"}},
      {{"vyrplayer", "a.kar", "--requests", "9000"}, 9000, false, {"vyrplayer", "a.kar"}},
      {{"vyrplayer", "--requests"}, std::nullopt, true, {}},
      {{"vyrplayer", "--requests", "x"}, std::nullopt, true, {}},
      {{"vyrplayer", "--requests", "70000"}, std::nullopt, true, {}},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    // Owns the characters that argv points into. It is filled completely before the first pointer
    // is taken, because a growing vector would move its strings.
    std::vector<std::string> storage(c.args.begin(), c.args.end());
    for (std::string& arg : storage) argv.push_back(arg.data());
    // Counted before the closing null is added, so argc leaves it out.
    int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);  // as main's argv ends
    const requests::RequestsOption option = requests::TakeRequestsOption(argc, argv.data());
    EXPECT_EQ(option.port, c.port) << c.args.size();
    EXPECT_EQ(!option.usage.isEmpty(), c.wrong);
    if (!c.wrong) {
      EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), c.left);
      // The null has to move down with the arguments: taking "--requests 8090" out of four lowers
      // argc to 2, and argv[2] must then be the null.
      EXPECT_EQ(argv[size_t(argc)], nullptr);
    }
  }
}

}  // namespace
