/*
 * Pins the tables that turn a control or menu item number into a help topic, where 0 means there
 * is none. The map is a sequence of pairs, so its order and unique keys are checked apart from the
 * lookups.
 */
#include "shell/help_topics.h"

#include <gtest/gtest.h>

#include <set>

namespace kolm {
namespace {

TEST(HelpTopics, MapKeepsItsSearchOrderAndEveryRule) {
  const auto& map = control_topic_map();
  // This must stop the test, since copying six entries from a shorter map would run past its end.
  ASSERT_GE(map.size(), 6u);
  const std::vector<std::pair<int, int>> head(map.begin(), map.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::pair<int, int>>{
                      {310, 3312}, {312, 3312}, {311, 3311}, {327, 3327}, {313, 3313}, {322, 3322}}));
  EXPECT_EQ(map.back(), (std::pair<int, int>{490, 1824}));
  std::set<int> ids;
  for (const auto& [id, topic] : map) {
    EXPECT_TRUE(ids.insert(id).second) << "control " << id << " listed twice";
    EXPECT_NE(topic, 0) << "control " << id;
  }
}

TEST(HelpTopics, TopicForControl) {
  const std::pair<int, int> cases[] = {
      {4461, 3461}, {4465, 3465}, {4460, 3400}, {407, 3406}, {439, 1439},  {468, 1467}, {471, 1467},
      {472, 1472},  {478, 1472},  {479, 1479},  {485, 1479}, {487, 1487}, {706, 1824}, {912, 1901},
      {651, 1649},  {449, 3449},  {463, 0},     {0, 0},      {9999, 0},
  };
  for (const auto& [id, topic] : cases) EXPECT_EQ(topic_for_control(id), topic) << "control " << id;
}

TEST(HelpTopics, MenuItemTopicsCoverItemsFourToTwentySeven) {
  // Within 4 to 27 the topic is the item number plus 1000, so 13 gives 1013; 3 and 28 lie just
  // outside.
  const std::pair<int, int> cases[] = {{3, 0}, {4, 1004}, {13, 1013}, {27, 1027}, {28, 0}, {29, 0}, {319, 0}};
  for (const auto& [id, topic] : cases) EXPECT_EQ(topic_for_menu_item(id), topic) << "item " << id;
}

}  // namespace
}  // namespace kolm
