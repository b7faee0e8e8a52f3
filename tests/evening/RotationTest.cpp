// The order singers take turns in: joins, a singer away and back, removed,
// moved, a singer with three songs, and songs without a singer among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evening/Rotation.h"

namespace {

/// What the host or the queue does to the rotation, in order.
struct Step {
  enum Kind { kJoin, kSang, kAway, kBack, kRemove, kMove } kind;
  std::string singer;
  // Used by kMove alone: places to move, negative towards the front. With A, B, C joined, C by -1
  // gives A, C, B.
  int by = 0;
};

struct Case {
  // Becomes part of the gtest name, so it has to be unique in the table and made of letters and
  // digits, without spaces.
  const char* name;
  std::vector<Step> steps;
  /// The waiting songs in queue order, each named by its singer's letter and
  /// a number ("A2"); "-" names a song without a singer ("-1").
  std::vector<std::string> songs;
  // What Order should return, written as songs instead of indexes. A song missing from the result
  // fails the comparison as surely as one out of place.
  std::vector<std::string> turns;
  // The songs of singers who are away, still in queue order; empty when nobody with a waiting song
  // is away.
  std::vector<std::string> held;
};

// "B2" gives "B" and "-1" gives the empty string, which the rotation treats as a singer like the
// others: it can join and take turns.
std::string SingerOf(const std::string& song) { return song[0] == '-' ? std::string() : song.substr(0, 1); }

class RotationOrder : public ::testing::TestWithParam<Case> {};

TEST_P(RotationOrder, PlaysTheWaitingSongsInTurn) {
  const Case& c = GetParam();
  // A new rotation for each case, so no singer or last turn carries over from another.
  evening::Rotation rotation;
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::kJoin: rotation.Join(step.singer); break;
      case Step::kSang: rotation.Sang(step.singer); break;
      case Step::kAway: rotation.SetAway(step.singer, true); break;
      case Step::kBack: rotation.SetAway(step.singer, false); break;
      case Step::kRemove: rotation.Remove(step.singer); break;
      case Step::kMove: rotation.Move(step.singer, step.by); break;
    }
  }
  // Order sees one singer per waiting song and not the song itself, so A1 and A2 differ for it by
  // position alone.
  std::vector<std::string> singers;
  for (const std::string& song : c.songs) singers.push_back(SingerOf(song));
  const evening::Plan plan = rotation.Order(singers);
  std::vector<std::string> turns, held;
  // The plan holds indexes into the queue. Turning them back into song names makes a failure
  // readable, and at() throws on an index past the end instead of reading beyond the list.
  for (size_t i : plan.turns) turns.push_back(c.songs.at(i));
  for (size_t i : plan.held) held.push_back(c.songs.at(i));
  EXPECT_EQ(turns, c.turns);
  EXPECT_EQ(held, c.held);
}

using S = Step;
// Has to stay above kCases: both are built at run time in the order they are written here, and the
// table copies these steps.
const std::vector<Step> kABC = {{S::kJoin, "A"}, {S::kJoin, "B"}, {S::kJoin, "C"}};

// Takes the first list by value, so kABC itself stays as it is for the next case.
std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Example: after B sang, the round starts at C, so A1 B1 C1 A2 play as C1, A1, B1 and then A2 in
// the second round. A singer out of songs is passed over: with A1 A2 A3 B1, A sings twice running
// at the end. Moves are clamped: A by -5 stays first and B by 9 goes last, giving A, C, B.
const Case kCases[] = {
    {"InTheOrderTheyJoinedOneSongATurn", kABC, {"A1", "A2", "A3", "B1", "B2", "C1"},
     {"A1", "B1", "C1", "A2", "B2", "A3"}, {}},
    {"SingersNotJoinedYetJoinAsTheirSongsCome", {}, {"B1", "A1", "B2", "A2", "C1"},
     {"B1", "A1", "C1", "B2", "A2"}, {}},
    {"TheTurnGoesOnAfterTheOneWhoSangLast", Then(kABC, {{S::kSang, "B"}}), {"A1", "B1", "C1", "A2"},
     {"C1", "A1", "B1", "A2"}, {}},
    {"ANewSingerJoinsAtTheEndOfTheRound", Then(kABC, {{S::kSang, "A"}, {S::kJoin, "D"}}),
     {"A2", "B1", "C1", "D1"}, {"B1", "C1", "D1", "A2"}, {}},
    {"ASingerAwayIsSkippedAndKeepsTheirSongs", Then(kABC, {{S::kAway, "B"}}), {"A1", "B1", "C1", "A2", "B2"},
     {"A1", "C1", "A2"}, {"B1", "B2"}},
    {"ASingerBackTakesTheirPlaceAgain", Then(kABC, {{S::kAway, "B"}, {S::kBack, "B"}}), {"A1", "B1", "C1"},
     {"A1", "B1", "C1"}, {}},
    {"EveryoneAwayLeavesNothingToPlay", Then(kABC, {{S::kAway, "A"}, {S::kAway, "B"}, {S::kAway, "C"}}),
     {"A1", "B1"}, {}, {"A1", "B1"}},
    {"TheTurnOfARemovedLastSingerPassesToTheNext", Then(kABC, {{S::kSang, "B"}, {S::kRemove, "B"}}),
     {"A1", "C1"}, {"C1", "A1"}, {}},
    {"RemovingTheFirstSingerWhoSangLast", Then(kABC, {{S::kSang, "A"}, {S::kRemove, "A"}}), {"B1", "C1"},
     {"B1", "C1"}, {}},
    {"AMovedSingerTakesTheirNewPlace", Then(kABC, {{S::kMove, "C", -1}}), {"A1", "B1", "C1"},
     {"A1", "C1", "B1"}, {}},
    {"AMoveStopsAtTheEnds", Then(kABC, {{S::kMove, "A", -5}, {S::kMove, "B", 9}}), {"A1", "B1", "C1"},
     {"A1", "C1", "B1"}, {}},
    {"ASingerWithThreeSongsSingsOneARound", {{S::kJoin, "A"}, {S::kJoin, "B"}}, {"A1", "A2", "A3", "B1"},
     {"A1", "B1", "A2", "A3"}, {}},
    {"SongsWithoutASingerTakeTheirTurnTogether", {{S::kJoin, ""}, {S::kJoin, "A"}, {S::kJoin, "B"}},
     {"-1", "A1", "-2", "B1", "A2"}, {"-1", "A1", "B1", "-2", "A2"}, {}},
    {"WithoutSingersTheQueuesOrderStays", {}, {"-1", "-2", "-3"}, {"-1", "-2", "-3"}, {}},
    {"NothingWaiting", kABC, {}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Rotation, RotationOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Restores a stored list that has a duplicate and a last singer who is not in it.
TEST(Rotation, KeepsEachSingerOnceInTheOrderRestored) {
  evening::Rotation rotation;
  // B comes twice, and the first entry wins: two singers remain and B is not away, although the
  // second entry says so.
  rotation.Restore({{"B", false}, {"A", true}, {"B", true}}, std::string("C"));
  ASSERT_EQ(rotation.Singers().size(), 2u);
  EXPECT_EQ(rotation.Singers()[0].name, "B");
  EXPECT_FALSE(rotation.Singers()[0].away);
  EXPECT_TRUE(rotation.Away("A"));
  // The last singer stored is no longer there: the rounds start at the first.
  EXPECT_FALSE(rotation.LastSinger().has_value());
  // D never joined; singing adds them at the end and makes them the last singer.
  rotation.Sang("D");
  EXPECT_EQ(rotation.Singers().back().name, "D");
  EXPECT_EQ(rotation.LastSinger(), std::optional<std::string>("D"));
}

}  // namespace
