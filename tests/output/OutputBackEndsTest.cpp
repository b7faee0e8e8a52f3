// The table of output back ends: every row can be tried, opened and listed,
// each is chosen by a field of the request of its own, and the default tries
// the synthesizer plug-in first.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "output/OutputBackEnds.h"

TEST(OutputBackEnds, EveryRowIsCompleteAndChosenByAFieldOfItsOwn) {
  const std::vector<const OutputBackEnd*>& table = OutputBackEnds();
  ASSERT_GE(table.size(), 2u);
  EXPECT_TRUE(table.front()->plugin) << "the default does not try the synthesizer first";
  EXPECT_EQ(BackEndOf(SoundRequest{}), nullptr) << "an empty request is not the default";
  std::vector<std::string SoundRequest::*> fields;
  for (const OutputBackEnd* row : table) {
    SCOPED_TRACE(row->heading ? row->heading : "(no heading)");
    ASSERT_NE(row->line, nullptr);
    ASSERT_NE(row->heading, nullptr);
    EXPECT_TRUE(row->openDefault && row->defaultFailure && row->openChosen && row->offers && row->same);
    EXPECT_EQ(std::count(fields.begin(), fields.end(), row->choice), 0) << "two back ends share a field";
    fields.push_back(row->choice);
    SoundRequest request;
    request.*row->choice = "chosen";
    EXPECT_EQ(BackEndOf(request), row);
    EXPECT_FALSE(request.IsDefault());
    EXPECT_TRUE(row->same("chosen", "chosen"));
    EXPECT_FALSE(row->same("chosen", "another"));
  }
}
