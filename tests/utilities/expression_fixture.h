#pragma once
// Two small data sets built in memory, records filled by hand, and the message table: enough to
// compile and evaluate expressions without reading any file.
//   A: 1 Income QUANTITATIVE, 2 Age COUNT, 3 Region CATEGORIAL (N, C, S, 01), 4 Code ID (width 8),
//      5 Hours QUANTITATIVE
//   B: 1 Rent QUANTITATIVE, 2 Rooms COUNT

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasets/cache_layout.h"
#include "datasets/data_set_fixture.h"
#include "platform/byte_io.h"
#include "utilities/expression.h"

namespace kolm::test {

// One case of both data sets; a value equal to a code stands for that code.
struct Case {
  double income = 10, age = 30, region = 1;
  std::string code = "X12ab";
  double hours = 0, rent = 2.5, rooms = -9999;
};

class ExpressionTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    a_.name = "people";
    add(a_, "Income", QUANTITATIVE);
    add(a_, "Age", COUNT);
    Variable& region = add(a_, "Region", CATEGORIAL);
    region.category_codes = {"N", "C", "S", "01"};
    region.category_labels = {"North", "Centre", "South", "Other"};
    region.n_classes = 4;
    add(a_, "Code", ID).width = 8;
    add(a_, "Hours", QUANTITATIVE);
    a_.vars[0].mean = 12.5;
    a_.vars[0].sum = 250;
    a_.vars[1].stdev = 2;
    b_.name = "homes";
    add(b_, "Rent", QUANTITATIVE);
    add(b_, "Rooms", COUNT);
    for (DataSet* set : {&a_, &b_}) {
      set->n_vars = static_cast<int>(set->vars.size());
      ASSERT_TRUE(compute_value_offsets(*set));
    }
  }

  static Variable& add(DataSet& set, const std::string& name, int kind) {
    set.vars.emplace_back();
    set.vars.back().long_name = name;
    set.vars.back().kind = kind;
    return set.vars.back();
  }

  ExprContext context(ExprUse use = ExprUse::Select, bool ids_as_numbers = false) const {
    return program_expr_context(use, {&a_, &b_}, ids_as_numbers);
  }

  // Fills the records of both data sets from c.
  void fill(const Case& c) {
    record_a_.assign(static_cast<size_t>(a_.record_size), 0);
    record_b_.assign(static_cast<size_t>(b_.record_size), 0);
    unsigned char* a = record_a_.data();
    put_le_double(a + a_.value_offsets[0], c.income);
    put_le32(a + a_.value_offsets[1], static_cast<std::int32_t>(c.age));
    put_le32(a + a_.value_offsets[2], static_cast<std::int32_t>(c.region));
    c.code.copy(reinterpret_cast<char*>(a + a_.value_offsets[3]), 8);
    put_le_double(a + a_.value_offsets[4], c.hours);
    put_le_double(record_b_.data() + b_.value_offsets[0], c.rent);
    put_le32(record_b_.data() + b_.value_offsets[1], static_cast<std::int32_t>(c.rooms));
    records_[0] = record_a_.data();
    records_[1] = record_b_.data();
  }

  DataSet a_, b_;
  std::vector<unsigned char> record_a_, record_b_;
  const unsigned char* records_[2] = {nullptr, nullptr};
};

}  // namespace kolm::test
