/*
 * Feeds small resource texts to the dialog parser and the menu parser and checks the structures or
 * the errors that come out. Both parsers return a success flag and fill a result and an error
 * string passed in by the caller. For each format one test reads a sound text in detail, and
 * another runs a table of broken ones and looks for a telling part of the message.
 */
#include <gtest/gtest.h>

#include "platform/dialog_resource.h"
#include "platform/menu_definition.h"

namespace kolm {
namespace {

TEST(DialogResourceFormat, ReadsHeaderControlsTextsAndFlags) {
  // The comment and the blank line are skipped, the id -1 may be repeated, and the last line ends
  // in a carriage return and line feed, which must not become part of its final flag.
  const char* text =
      "; comment\n"
      "dialog Sample @30 4 3 white\n"
      "\n"
      "-1 label 0 0 1 1 \"Tab\\there \\\"q\\\"\"\n"
      "-1 label 0 1 1 1 - centre\n"
      "7 multilist 1 0 2 4 @12 sorted mono\r\n";
  DialogResource d;
  std::string error;
  ASSERT_TRUE(parse_dialog_resource(text, "sample", d, error)) << error;
  EXPECT_EQ(d.name, "Sample");
  // A text comes in three forms: "@30" refers to message 30, quotes hold literal words, and a lone
  // dash means no text.
  EXPECT_EQ(d.title.source, ResourceText::Source::Message);
  EXPECT_EQ(d.title.message, 30);
  EXPECT_EQ(d.columns, 4);
  EXPECT_EQ(d.rows, 3);
  EXPECT_TRUE(d.white);
  ASSERT_EQ(d.controls.size(), 3u);
  EXPECT_EQ(d.controls[0].text.literal, "Tab\there \"q\"");
  EXPECT_EQ(d.controls[1].text.source, ResourceText::Source::None);
  EXPECT_TRUE(d.controls[1].centre);
  EXPECT_FALSE(d.controls[0].centre);
  const ControlDecl& list = d.controls[2];
  EXPECT_EQ(list.id, 7);
  EXPECT_EQ(list.kind, ControlKind::MultiList);
  // The header gives columns before rows, but a control gives row before column. Here the list
  // starts at row 1, column 0 and spans 2 rows and 4 columns, so it ends exactly at the edge of
  // the grid: 1 + 2 = 3 rows and 0 + 4 = 4 columns.
  EXPECT_EQ(list.row_span, 2);
  EXPECT_EQ(list.column_span, 4);
  EXPECT_EQ(list.text.message, 12);
  EXPECT_TRUE(list.sorted && list.mono);
  EXPECT_FALSE(list.disabled || list.hidden || list.readonly);
}

TEST(DialogResourceFormat, MalformedResourcesAreRefusedWithTheLine) {
  const struct {
    const char* text;
    const char* expected;  // part of the error
  } cases[] = {
      {"", "no dialog line"},
      {"10 edit 0 0 1 1 -\n", ":1: expected: dialog"},
      {"dialog D \"t\" 0 3\n", "columns and rows"},
      {"dialog D \"t\" 2 2 blue\n", "unknown dialog option"},
      {"dialog D \"t\" 2 2\n5 slider 0 0 1 1 -\n", ":2: unknown control kind 'slider'"},
      {"dialog D \"t\" 2 2\n5 edit 1 1 1 2 -\n", "does not fit"},
      {"dialog D \"t\" 2 2\n5 edit 2 0 1 1 -\n", "does not fit"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1\n", "expected: <id>"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1 \"open\n", "not closed"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1 \"a\\q\"\n", "bad escape"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1 word\n", "expected a text"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1 @x\n", "expected a text"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1 - bold\n", "unknown flag"},
      {"dialog D \"t\" 2 2\nx5 edit 0 0 1 1 -\n", "bad control id"},
      {"dialog D \"t\" 2 2\n5 edit 0 0 1 1 -\n5 check 1 0 1 1 -\n", ":3: control id 5 appears twice"},
  };
  for (const auto& c : cases) {
    DialogResource d;
    std::string error;
    EXPECT_FALSE(parse_dialog_resource(c.text, "F.dlg", d, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    // rfind with position 0 can match only at the start, so every error must begin with the name
    // given to the parser.
    EXPECT_EQ(error.rfind("F.dlg:", 0), 0u) << error;
  }
}

TEST(MenuResourceFormat, NestedPopupsItemsAndFlags) {
  const char* text =
      "popup \"&File\"\n"
      "item 92 \"Data Sets\" inactive\n"
      "item 13 \"&Principal\\tACOMP\" greyed checked\n"
      "separator\n"
      "popup @7\n"
      "item 5 \"Inner\"\n"
      "end\n"
      "end\n"
      "popup \"&Help\"\n"
      "end\n";
  std::vector<MenuNode> bar;
  std::string error;
  ASSERT_TRUE(parse_menu_resource(text, "M", bar, error)) << error;
  ASSERT_EQ(bar.size(), 2u);
  const MenuNode& file = bar[0];
  // Two items, the separator and the inner popup; the "end" lines close a level and leave no node
  // of their own.
  ASSERT_EQ(file.children.size(), 4u);
  EXPECT_TRUE(file.children[0].inactive);
  EXPECT_EQ(file.children[1].id, 13);
  EXPECT_EQ(file.children[1].text.literal, "&Principal\tACOMP");
  EXPECT_TRUE(file.children[1].greyed && file.children[1].checked);
  EXPECT_EQ(file.children[2].kind, MenuNode::Kind::Separator);
  EXPECT_EQ(file.children[3].kind, MenuNode::Kind::Popup);
  EXPECT_EQ(file.children[3].text.message, 7);
  ASSERT_EQ(file.children[3].children.size(), 1u);
  EXPECT_EQ(file.children[3].children[0].id, 5);
  // A popup without items is valid.
  EXPECT_TRUE(bar[1].children.empty());
}

TEST(MenuResourceFormat, MalformedMenusAreRefused) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"popup \"A\"\nitem 1 \"x\"\n", "not closed"},
      {"end\n", "'end' without a popup"},
      {"popup \"A\"\nitem one \"x\"\nend\n", "bad item id"},
      {"popup \"A\"\nitem 1 \"x\" bold\nend\n", "unknown item flag"},
      {"popup \"A\"\nitem 1 \"x\"\nitem 1 \"y\"\nend\n", ":3: item id 1 appears twice"},
      {"popup\n", "expected: popup"},
      {"menu \"A\"\n", "unknown line"},
  };
  for (const auto& c : cases) {
    std::vector<MenuNode> bar;
    std::string error;
    EXPECT_FALSE(parse_menu_resource(c.text, "M", bar, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    // Several of these texts hold a sound popup or item before the mistake, yet a refused menu
    // hands nothing of it back.
    EXPECT_TRUE(bar.empty());
  }
  std::string deep;
  // The loop runs MAX_MENU_DEPTH + 1 times, one level more than allowed. No popup is closed
  // either, so the depth must be reported before the missing ends.
  for (int i = 0; i <= MAX_MENU_DEPTH; ++i) deep += "popup \"p\"\n";
  std::vector<MenuNode> bar;
  std::string error;
  EXPECT_FALSE(parse_menu_resource(deep, "M", bar, error));
  EXPECT_NE(error.find("too deeply"), std::string::npos);
}

}  // namespace
}  // namespace kolm
