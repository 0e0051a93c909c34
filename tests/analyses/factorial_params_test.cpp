// The factorial request: column layout, proposed short names and the names written back.

#include "factorial_engine_fixture.h"

namespace kolm::test {
namespace {

// Gives the tests one data set that mixes quantitative and categorial variables, so the same
// columns can be requested as either kind of table.
class FactorialRequestTest : public FactorialEngineTest {
 protected:
  DataSet& add_mixed() {
    std::vector<Variable> vars = {variable("Household income", QUANTITATIVE), variable("Age", QUANTITATIVE),
                                  variable("Tenure", CATEGORIAL, {"Owner", "Tenant"}),
                                  variable("Region", CATEGORIAL, {"North", "Centre", "Mezzogiornoè lontano"})};
    // Age keeps a short name and Household income has none, so one request exercises both the kept
    // name and the proposed one.
    vars[0].short_name.clear();
    vars[1].short_name = "AGE";
    return add_data_set("mixed", vars, {{1, 2, 0, 1}, {3, 4, 1, 2}});
  }
};

TEST_F(FactorialRequestTest, ProposedNamesAndLayoutFollowTheTableKind) {
  DataSet& ds = add_mixed();
  // The active variables are passed as 1, 0 on purpose: the layout must still put variable 0 in
  // column 0.
  ASSERT_EQ(apply_factorial_request(request(true, {1, 0}, {2})), STATUS_OK);
  const FactorialParams& p = factorial().params;
  EXPECT_EQ(p.n_active_cols, 2);
  EXPECT_EQ(p.n_cols_total, 3);
  EXPECT_EQ(p.ca_mode, CA_MODE_UNDECIDED);
  // Data-set order, active first; a missing short name falls back on the long name, cut to 12.
  EXPECT_EQ(column_name(0), "Household in");
  EXPECT_EQ(column_name(1), "AGE");
  EXPECT_EQ(column_name(2), "Tenure");
  // The proposed name is also written back to the variable, which marks both it and the data set
  // as changed; AGE was already there and stays unmarked.
  EXPECT_EQ(ds.vars[0].short_name, "Household in");
  EXPECT_TRUE(ds.vars[0].short_name_changed);
  EXPECT_FALSE(ds.vars[1].short_name_changed);
  EXPECT_TRUE(ds.names_changed);

  reset_factorial();
  ASSERT_EQ(apply_factorial_request(request(false, {3}, {2})), STATUS_OK);
  EXPECT_EQ(factorial().params.ca_mode, CA_MODE_CATEGORIAL);
  EXPECT_EQ(factorial().params.n_active_groups, 1);
  EXPECT_EQ(factorial().params.n_supp_groups, 1);
  // Each label becomes a column, so Region gives 3 and Tenure 2. Two rows cannot use all three
  // Region labels, so the size comes from the declared labels.
  EXPECT_EQ(factorial().group_sizes[0], 3);
  EXPECT_EQ(factorial().group_sizes[1], 2);
  // A category label is cut to 12 bytes without splitting the two-byte "è".
  EXPECT_EQ(column_name(2), "Mezzogiorno");
  // Region is variable 3 but active, so it fills columns 0 to 2 and supplementary Tenure starts at
  // 3.
  EXPECT_EQ(column_name(3), "Owner");
}

TEST_F(FactorialRequestTest, ConfirmedNamesDifferingOnlyInCaseChangeNothing) {
  DataSet& ds = add_mixed();
  ds.vars[0].short_name = "INCOME";
  // Set by hand so that the checks can tell a request that leaves the flag alone from one that
  // clears it.
  ds.saved = true;
  FactorialRequest r = request(true, {0, 1});
  r.column_names = {"income", "Age"};
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  EXPECT_EQ(ds.vars[0].short_name, "INCOME");
  EXPECT_FALSE(ds.names_changed);
  EXPECT_TRUE(ds.saved);

  // INCOME matches the stored name, so YEARS alone accounts for the cleared saved flag.
  r.column_names = {"INCOME", "YEARS"};
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  EXPECT_EQ(ds.vars[1].short_name, "YEARS");
  EXPECT_TRUE(ds.vars[1].short_name_changed);
  EXPECT_FALSE(ds.saved);
}

TEST_F(FactorialRequestTest, GroupsOfACountTableMustNotSpanActiveAndSupplementaryColumns) {
  add_data_set("counts", {variable("A", COUNT), variable("B", COUNT), variable("C", COUNT)}, {{1, 2, 3}});
  struct Case {
    std::vector<std::int16_t> sizes;
    bool ok;
    int active_groups, supp_groups;
  };
  // With two active columns and one supplementary, no sizes means one group per side. Sizes 1, 2
  // would join B to C, 2, 2 adds up to 4 columns out of 3, and 2, 0, 1 fits the total but has an
  // empty group.
  for (const Case& c : {Case{{}, true, 1, 1}, Case{{1, 1, 1}, true, 2, 1}, Case{{1, 2}, false, 0, 0},
                        Case{{2, 2}, false, 0, 0}, Case{{2, 0, 1}, false, 0, 0}}) {
    FactorialRequest r = request(false, {0, 1}, {2});
    r.group_sizes = c.sizes;
    set_message("");
    EXPECT_EQ(apply_factorial_request(r) == STATUS_OK, c.ok) << c.sizes.size();
    // The zero counts in the refused cases are fillers and are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(factorial().params.n_active_groups, c.active_groups);
    EXPECT_EQ(factorial().params.n_supp_groups, c.supp_groups);
  }
}

}  // namespace
}  // namespace kolm::test
