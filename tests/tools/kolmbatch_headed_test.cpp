// kolmbatch with data files that describe themselves: every verb takes --data alone, describe
// writes the description that loads the same data set, and faulty files end the run with the
// reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

using kolm::test::BatchRun;

// Feeds kolmbatch delimited files without a parameter file and checks what it infers from them.
// The first test takes one small table through stats, describe, crosstab, select and merge,
// comparing the results with figures worked out from its four records. The stats output serves as
// the reference for the description that describe writes. The second test checks that uneven or
// unrecognised files stop the run with a reason.
BatchRun kolmbatch(const kolm::test::TempDir& temp, const std::vector<std::string>& arguments) {
  return kolm::test::run_kolmbatch(arguments, "", temp.path().string());
}

// Covers the cases the inference must tell apart: whole numbers (Age), decimals with a comma
// (Income), an empty field and NA, both of which count as missing. Rome occurs twice so that a
// table has a cell above 1.
const char* const PEOPLE =
    "Name;Town;Age;Income\n"
    "Ann;Rome;34;1200,5\n"
    "Bob;Milan;;980\n"
    "Cy;Rome;51;NA\n"
    "Dee;Turin;28;1500,25\n";

TEST(KolmbatchHeaded, VerbsTakeTheDataFileAlone) {
  kolm::test::TempDir temp;
  temp.write("people.csv", PEOPLE);
  const BatchRun stats = kolmbatch(temp, {"stats", "--data", temp.file("people.csv"), "--report", temp.file("p.stat")});
  ASSERT_EQ(stats.status, 0) << stats.err;
  // Income: 1200.5, 980 and 1500.25 (one NA): mean 1226.916667, population deviation 213.2110001 (python statistics)
  EXPECT_EQ(stats.out,
            "number\tshort_name\tkind\tn_valid\tn_missing\tn_invalid\tmin\tmax\tmean\tstdev\n"
            "1\tName\tCATEGORIAL\t4\t0\t0\t\t\t\t\n"
            "2\tTown\tCATEGORIAL\t4\t0\t0\t\t\t\t\n"
            "3\tAge\tCOUNT\t3\t1\t0\t28\t51\t37.66666667\t9.741092797\n"
            "4\tIncome\tQUANTITATIVE\t3\t1\t0\t980\t1500.25\t1226.916667\t213.2110001\n");

  // The written description loads the same data set.
  const BatchRun describe = kolmbatch(temp, {"describe", "--data", temp.file("people.csv"), "--to", temp.file("people.TXT")});
  ASSERT_EQ(describe.status, 0) << describe.err;
  EXPECT_EQ(describe.out, "");
  const BatchRun again = kolmbatch(temp, {"stats", "--param", temp.file("people.TXT"), "--data", temp.file("people.csv"),
                                          "--report", temp.file("q.stat")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, stats.out);
  // Relies on the describe run above having created people.TXT: the same command, repeated, must
  // now fail.
  EXPECT_NE(kolmbatch(temp, {"describe", "--data", temp.file("people.csv"), "--to", temp.file("people.TXT")}).status, 0)
      << "an existing description is replaced only with --replace";

  // Town crossed with itself puts each record on the diagonal, so Ann and Cy give Rome by Rome a
  // count of 2.
  const BatchRun table = kolmbatch(temp, {"crosstab", "--data", temp.file("people.csv"), "--row", "2", "--col", "2",
                                          "--report", temp.file("t.txt")});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("Rome\tRome\t2"), std::string::npos) << table.out;

  // The file is its own parallel data set, so the sizes agree and B3 is Age again. Ann (34) and Cy
  // (51) pass, Dee (28) does not, and Bob's missing age does not satisfy the condition either: 2
  // valid, none missing.
  const BatchRun select = kolmbatch(temp, {"select", "--data", temp.file("people.csv"), "--with", temp.file("people.csv"),
                                           "--condition", "B3 > 30", "--name", "older"});
  ASSERT_EQ(select.status, 0) << select.err;
  EXPECT_NE(select.out.find("3\tAge\tCOUNT\t2\t0\t0\t34\t51"), std::string::npos) << select.out;

  // The script names the data file with no description beside it. Doubling Income gives 1960 from
  // 980 and 3000.5 from 1500.25, while Cy's NA stays missing, hence 3 valid and 1 missing.
  temp.write("m.merge", "DATASET people.csv\nNAME m\nCOPY A3\nFORMULA QUANTITATIVE 1 \"Twice\" = A4 * 2\n");
  const BatchRun merge = kolmbatch(temp, {"merge", "--script", temp.file("m.merge")});
  ASSERT_EQ(merge.status, 0) << merge.err;
  EXPECT_NE(merge.out.find("2\tTwice\tQUANTITATIVE\t3\t1\t0\t1960\t3000.5"), std::string::npos) << merge.out;
}

TEST(KolmbatchHeaded, FaultyFilesEndTheRunWithTheirReason) {
  kolm::test::TempDir temp;
  temp.write("ragged.csv", "a,b,c\n1,2,3\n4,5\n6,7,8,9\n");
  temp.write("notes.txt", "nothing to describe here\n");
  const BatchRun ragged = kolmbatch(temp, {"describe", "--data", temp.file("ragged.csv")});
  EXPECT_EQ(ragged.status, 1);
  EXPECT_EQ(ragged.out, "");
  EXPECT_NE(ragged.err.find("Line 3: 2 fields"), std::string::npos) << ragged.err;
  EXPECT_NE(ragged.err.find("Line 4: 4 fields"), std::string::npos) << ragged.err;
  const BatchRun notes = kolmbatch(temp, {"stats", "--data", temp.file("notes.txt"), "--report", temp.file("n.stat")});
  EXPECT_EQ(notes.status, 1);
  EXPECT_NE(notes.err.find("neither a statistical file nor a delimited file"), std::string::npos) << notes.err;
}

}  // namespace
