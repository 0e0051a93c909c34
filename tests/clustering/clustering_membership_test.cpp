// The classes of a clustering as a variable of the analysed data set: objects found among the
// cases, the column added to the cache beside the old ones (read back here byte by byte), and a
// data set that does not hold the objects refused.

#include <gtest/gtest.h>

#include "analyses/clustering_membership.h"
#include "core/diagnostics.h"
#include "crosstab/table_fixture.h"

namespace kolm::test {
namespace {

class MembershipTest : public TableTest {
 protected:
  // Six cases: an income and a CATEGORIAL answer.
  DataSet& six_cases() {
    return add_data_set("survey", {numeric("Income", QUANTITATIVE), categorial("Answer", {"yes", "no"})},
                        {{10.5, 0}, {20.25, 1}, {30, 0}, {40, 1}, {50, 1}, {60, 0}});
  }
  // Objects named by unit number, as an analysis without a label variable names them.
  static ObjectClasses units(std::vector<std::string> labels, std::vector<std::uint16_t> classes, int n) {
    ObjectClasses o;
    o.label_size = 4;
    for (const std::string& l : labels) {
      std::string field(4, '\0');
      field.replace(0, l.size(), l);
      o.labels.insert(o.labels.end(), field.begin(), field.end());
    }
    o.classes = std::move(classes);
    o.n = n;
    o.source = "NG004";
    return o;
  }
};

TEST_F(MembershipTest, ClassesGoToTheirCasesAndTheOthersAreMissing) {
  DataSet& set = six_cases();
  const std::int32_t missing = shell().settings.missing_value_int;
  // Cases 1, 4 and 6 took no part (a missing value or a bad weight in the analysis).
  const ObjectClasses objects = units({"U2", "U3", "U5"}, {2, 1, 2}, 2);
  std::vector<std::int32_t> categories;
  ASSERT_TRUE(case_classes(set, objects, categories)) << diagnostics().text();
  EXPECT_EQ(categories, (std::vector<std::int32_t>{missing, 1, 0, missing, 1, missing}));

  const int old_size = set.record_size;
  const std::string old_cache = cache_path(set);
  const std::string before = read(old_cache);
  const Variable variable = membership_variable(set, objects);
  EXPECT_EQ(variable.short_name, "NGCLAS02");
  EXPECT_EQ(variable.long_name, format_message(message(1011), 2, "NG004"));
  EXPECT_EQ(variable.category_codes, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(variable.category_labels[1], format_message(message(1012), 2));
  set.saved = true;
  ASSERT_EQ(add_categorial_column(set, variable, categories), STATUS_OK) << diagnostics().text();
  EXPECT_EQ(set.n_vars, 3);
  EXPECT_FALSE(set.saved);  // changed: offered for saving
  const Variable& added = set.vars[2];
  EXPECT_EQ(added.n_valid, 3);
  EXPECT_EQ(added.n_missing, 3);
  EXPECT_EQ(added.class_counts, (std::vector<std::int32_t>{1, 2}));
  // Every old record is there unchanged, followed by its class.
  const std::string after = read(cache_path(set));
  const size_t size = static_cast<size_t>(set.record_size);
  ASSERT_EQ(after.size(), 6 * size);
  for (size_t u = 0; u < 6; ++u) {
    EXPECT_EQ(after.substr(u * size, static_cast<size_t>(old_size)), before.substr(u * static_cast<size_t>(old_size), static_cast<size_t>(old_size)));
    const auto* at = reinterpret_cast<const unsigned char*>(after.data()) + u * size + set.value_offsets[2];
    EXPECT_EQ(get_le32(at), categories[u]) << u;
  }
  if (old_cache != cache_path(set)) {
    EXPECT_FALSE(std::filesystem::exists(old_cache));
  }

  // The same number of classes added again gets a name of its own.
  EXPECT_EQ(membership_variable(set, objects).short_name, "NGCLAS02_2");
}

TEST_F(MembershipTest, ADataSetWithoutTheObjectsIsRefusedAndLeftAlone) {
  DataSet& set = six_cases();
  struct Case {
    const char* what;
    ObjectClasses objects;
  };
  const Case cases[] = {
      {"a unit past the cases", units({"U2", "U7"}, {1, 2}, 2)},
      {"units out of order", units({"U3", "U2"}, {1, 2}, 2)},
      {"not unit numbers", units({"R01", "R02"}, {1, 2}, 2)},
      {"more objects than cases", units({"U1", "U2", "U3", "U4", "U5", "U6", "U7"}, {1, 1, 1, 1, 1, 2, 2}, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> categories;
    EXPECT_FALSE(case_classes(set, c.objects, categories));
    EXPECT_EQ(diagnostics().text(), format_message(message(1014), "survey"));
  }
  EXPECT_EQ(set.n_vars, 2);
  // A column of another length is refused before anything is written.
  EXPECT_NE(add_categorial_column(set, membership_variable(set, units({"U1"}, {1}, 2)), {0, 1}), STATUS_OK);
  EXPECT_EQ(set.n_vars, 2);
}

// The one-variable data set kolmbatch saves: every case, in order.
TEST_F(MembershipTest, AMembershipDataSetHoldsEveryCase) {
  DataSet& set = six_cases();
  const int slot = membership_data_set(set, units({"U1", "U6"}, {1, 3}, 3), "classes");
  ASSERT_GE(slot, 0) << diagnostics().text();
  const DataSet& made = *data_set_at(slot);
  EXPECT_EQ(made.n_units, 6);
  ASSERT_EQ(made.n_vars, 1);
  EXPECT_EQ(made.record_size, 4);
  const std::string cache = read(cache_path(made));
  ASSERT_EQ(cache.size(), 24u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(cache.data());
  EXPECT_EQ(get_le32(bytes), 0);
  EXPECT_EQ(get_le32(bytes + 4), shell().settings.missing_value_int);
  EXPECT_EQ(get_le32(bytes + 20), 2);
}

}  // namespace
}  // namespace kolm::test
