// Checks on the message texts themselves: both languages complete, the same printf conversions in
// the same order, and the keywords users type kept to one word.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/message_file.h"
#include "core/string_table.h"

namespace kolm {
namespace {

const std::string MESSAGES_DIR = std::string(KOLM_FIXTURES) + "/../../resources/messages/";

// The conversions of a printf format, each as written ("%-12s", "%.2f"); "%%" is skipped.
// A "%" that starts no valid conversion is returned as "BAD:<rest>".
std::vector<std::string> conversions(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // From here j walks over flags, width, precision and length modifier, each optional, and must
    // end on a conversion letter. A space counts as a flag, so "5% di" yields "% d"; a literal
    // percent sign in a message has to be doubled.
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      // The loop's own increment then steps past the second percent sign, which would otherwise
      // start a conversion.
      i = j;
      continue;
    }
    while (j < text.size() && std::strchr("-+ #0", text[j]) != nullptr) ++j;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*')) ++j;
    if (j < text.size() && text[j] == '.') {
      ++j;
      while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*')) ++j;
    }
    while (j < text.size() && std::strchr("hlLzjt", text[j]) != nullptr) ++j;
    if (j >= text.size() || std::strchr("diouxXeEfFgGcsp", text[j]) == nullptr) {
      found.push_back("BAD:" + text.substr(i));
      // The BAD entry already holds the rest of the text, so nothing is left to scan.
      break;
    }
    // Both ends are included: "%-12s" at i = 0 ends at j = 4 and takes 5 characters.
    found.push_back(text.substr(i, j - i + 1));
    i = j;
  }
  return found;
}

// The text field of an entry line "N "text"".
std::string text_of(const std::string& line) {
  size_t open = line.find('"');
  // The closing quote must be the last character of the line. For 7 "Abc" the size is 7 and open
  // is 2, so 3 characters are taken from index 3. An unquoted entry is everything after the first
  // space.
  return open == std::string::npos ? line.substr(line.find(' ') + 1) : line.substr(open + 1, line.size() - open - 2);
}

class MessageTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here keeps the test body from running, so the tests can index the lists
    // without checking that they were filled.
    ASSERT_TRUE(read_entry_file(MESSAGES_DIR + "ENG.txt", MESSAGE_COUNT, english_, error)) << error;
    ASSERT_TRUE(read_entry_file(MESSAGES_DIR + "ITA.txt", MESSAGE_COUNT, italian_, error)) << error;
  }
  // Indexed by message number, as is italian_.
  std::vector<std::string> english_;
  std::vector<std::string> italian_;
};

TEST(MessageConversions, ParsesFlagsWidthsAndPercent) {
  EXPECT_EQ(conversions("%-12s|%3d|%.2f|100%%|%*s|%ld|%c"),
            (std::vector<std::string>{"%-12s", "%3d", "%.2f", "%*s", "%ld", "%c"}));
  EXPECT_EQ(conversions("50%, more"), (std::vector<std::string>{"BAD:%, more"}));
  EXPECT_TRUE(conversions("no conversions").empty());
}

TEST_F(MessageTexts, BothLanguagesCarryTheSameConversions) {
  for (int n = 0; n < MESSAGE_COUNT; ++n) {
    const std::string eng = text_of(english_[static_cast<size_t>(n)]);
    const std::string ita = text_of(italian_[static_cast<size_t>(n)]);
    const std::vector<std::string> eng_conv = conversions(eng);
    // The order matters as well as the set, because printf takes its arguments by position and a
    // swapped pair would read the wrong ones.
    EXPECT_EQ(eng_conv, conversions(ita)) << "message " << n << "\n  " << eng << "\n  " << ita;
    // Searching the English list is enough, as the Italian one has to equal it.
    for (const std::string& c : eng_conv) EXPECT_NE(c.rfind("BAD:", 0), 0u) << "message " << n << ": " << eng;
    EXPECT_EQ(eng.find('#'), std::string::npos) << n;
    EXPECT_EQ(ita.find('#'), std::string::npos) << n;
    EXPECT_FALSE(eng.empty()) << n;
    EXPECT_FALSE(ita.empty()) << n;
  }
}

TEST_F(MessageTexts, KeywordsAreSingleWordsAndTitleIsSet) {
  for (int n : {82, 83, 144}) {
    for (const std::vector<std::string>* language : {&english_, &italian_}) {
      const std::string word = text_of((*language)[static_cast<size_t>(n)]);
      // An empty word would pass the loop below without a single check.
      ASSERT_FALSE(word.empty()) << n;
      // isupper rejects spaces, digits and punctuation too, which is what holds the keyword to one
      // word. The cast is needed because a negative char is not a valid argument.
      for (char c : word) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c))) << n << ": " << word;
    }
  }
  EXPECT_NE(text_of(english_[82]), text_of(english_[83]));
  EXPECT_NE(text_of(english_[30]).find("KOLMEN"), std::string::npos);
  EXPECT_NE(text_of(italian_[30]).find("KOLMEN"), std::string::npos);
}

}  // namespace
}  // namespace kolm
