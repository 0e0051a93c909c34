// The factor-count dialog and the result dialog offscreen, and the controls each factorial dialog
// resource must hold for its procedure.

#include <algorithm>

#include "factorial_dialogs_fixture.h"
#include "platform/paths.h"

namespace kolm {
namespace {

using test::FactorialDialogTest;
using FactorCountTest = FactorialDialogTest;
using ResultDialogTest = FactorialDialogTest;

// Looks up each expected id in the dialog resource and compares its kind. Controls beyond the
// lists are not reported, so a new control that a procedure relies on has to be added here by
// hand.
TEST(FactorialResources, HoldEveryControlTheProceduresUse) {
  using K = ControlKind;
  namespace s = afatt_dlg_box;
  namespace f = my_afatt_box;
  namespace r = afatt_result_dlg_box;
  const std::vector<std::pair<int, K>> setup = {
      {s::DATA_SETS_LABEL, K::Label}, {s::DATA_SETS, K::List}, {s::DATA_BUTTON, K::Button},
      {s::DOC_BUTTON, K::Button}, {s::STATS_BUTTON, K::Button}, {s::INSTRUCTIONS, K::Label},
      {s::FOLDER_LABEL, K::Label}, {s::FOLDER, K::Edit}, {s::CHOOSE_FOLDER, K::Button},
      {s::ACTIVE_HEADER, K::Label}, {s::ACTIVE_LIST, K::MultiList}, {s::ACTIVE_TO_AVAILABLE, K::Button},
      {s::AVAILABLE_TO_ACTIVE, K::Button}, {s::AVAILABLE_HEADER, K::Label}, {s::AVAILABLE_LIST, K::MultiList},
      {s::AVAILABLE_TO_SUPP, K::Button}, {s::SUPP_TO_AVAILABLE, K::Button}, {s::SUPP_HEADER, K::Label},
      {s::SUPP_LIST, K::MultiList}, {s::MATRIX_LABEL, K::Label}, {s::COVARIANCE, K::Radio},
      {s::CORRELATION, K::Radio}, {s::STATISTICS, K::Button}, {s::ACTIVE_OBJECTS_LABEL, K::Label},
      {s::ACTIVE_OBJECTS, K::Edit}, {s::SUPP_OBJECTS_LABEL, K::Label}, {s::SUPP_OBJECTS, K::Edit},
      {s::LABEL_VAR_LABEL, K::Label}, {s::LABEL_VAR, K::Combo}, {s::WEIGHT_LABEL, K::Label},
      {s::WEIGHT, K::Combo}, {s::OK_BUTTON, K::DefaultButton}, {s::CANCEL_BUTTON, K::Button},
      {s::HELP_BUTTON, K::Button}};
  const std::vector<std::pair<int, K>> counts = {
      {f::TEXT, K::Label}, {f::SAVED_LABEL, K::Label}, {f::SAVED, K::Edit}, {f::OBJECTS_LABEL, K::Label},
      {f::OBJECTS, K::Edit}, {f::VARIABLES_LABEL, K::Label}, {f::VARIABLES, K::Edit}, {f::PLANE_LABEL, K::Label},
      {f::PLANE, K::Edit}, {f::PREVIEW, K::Button}, {f::OK_BUTTON, K::DefaultButton},
      {f::CANCEL_BUTTON, K::Button}, {f::HELP_BUTTON, K::Button}};
  const std::vector<std::pair<int, K>> results = {
      {r::TEXT, K::Label}, {r::VIEWER, K::DefaultButton}, {r::REPORT, K::Button}, {r::CLOSE, K::Button}};
  for (const auto& [resource, expected] : {std::pair{"AfattDlgBox", setup}, std::pair{"MyAfattBox", counts},
                                           std::pair{"AfattResultDlgBox", results}}) {
    const std::vector<ControlInfo> controls = dialog_resource_controls(resource);
    ASSERT_FALSE(controls.empty()) << resource << ": " << dialog_error();
    for (const auto& [id, kind] : expected) {
      // The init-capture is needed because C++17 does not let a lambda capture a structured
      // binding directly.
      const auto it = std::find_if(controls.begin(), controls.end(), [id = id](const ControlInfo& c) { return c.id == id; });
      // Fatal, because the next line dereferences the iterator.
      ASSERT_NE(it, controls.end()) << resource << " " << id;
      EXPECT_EQ(it->kind, kind) << resource << " " << id;
    }
  }
}

using namespace my_afatt_box;

// Each case types four counts, presses OK and expects either the parsed counts or one box that
// lists the errors.
TEST_F(FactorCountTest, ChecksEveryCountAgainstItsLimit) {
  struct Case {
    int retained;
    const char *saved, *objects, *variables, *plane;
    std::vector<std::string> errors;  // empty: accepted
    FactorCounts expected;
  };
  // Builds the expected text from the same message table as the dialog, so the test does not
  // depend on the wording.
  const auto table_error = [](int name, int limit) { return format_message(message(608), message(name), limit); };
  // The limit for saved factors is the retained number. The table counts are held to 6 when 8
  // factors are retained and to 4 when 4 are, so "7" fails in the third case and "5" in the
  // fourth. An empty field counts as 0, but "-1" and "x" are refused.
  const std::vector<Case> cases = {
      {8, "8", "6", "0", "", {}, {8, 6, 0, 0}},
      {8, "", "", "3", "3", {}, {0, 0, 3, 3}},  // confirmed in the warning below
      {8, "9", "7", "3", "3", {format_message(message(607), 8), table_error(615, 6)}, {}},
      {4, "2", "5", "-1", "x", {table_error(615, 4), table_error(616, 4), table_error(617, 4)}, {}},
  };
  for (const Case& c : cases) {
    ui->boxes.clear();
    ui->box_answers.push_back(ANSWER_YES);  // saving no factor is meant
    // -1 is no valid count, so an untouched field can be told from an accepted 0.
    FactorCounts counts{-1, -1, -1, -1};
    push_dialog_script([&](Dialog& d) {
      type_text(d, SAVED, c.saved);
      type_text(d, OBJECTS, c.objects);
      type_text(d, VARIABLES, c.variables);
      type_text(d, PLANE, c.plane);
      click(d, OK_BUTTON);
      // A refused OK leaves the dialog open, so the script has to cancel it for the run to return.
      if (!c.errors.empty()) click(d, CANCEL_BUTTON);
    });
    const int result = run_my_afatt_box(c.retained, counts, nullptr);
    if (c.errors.empty()) {
      EXPECT_EQ(result, STATUS_OK) << c.saved;
      // Only the second case saves no factor and so raises the question; the first must pass
      // without a box.
      EXPECT_EQ(ui->boxes.size(), c.expected.saved == 0 ? 1u : 0u);
      EXPECT_EQ(counts.saved, c.expected.saved);
      EXPECT_EQ(counts.objects, c.expected.objects);
      EXPECT_EQ(counts.variables, c.expected.variables);
      EXPECT_EQ(counts.plane, c.expected.plane);
      continue;
    }
    EXPECT_EQ(result, CANCELLED);
    EXPECT_EQ(counts.saved, -1);  // nothing taken from a refused set
    ui->box_answers.clear();
    // Exactly one box, even with three wrong fields: the errors are gathered and then looked up in
    // its text one by one.
    ASSERT_EQ(ui->boxes.size(), 1u) << c.saved;
    for (const std::string& error : c.errors) {
      EXPECT_NE(ui->boxes[0].text.find(error), std::string::npos) << ui->boxes[0].text;
    }
  }
}

TEST_F(FactorCountTest, StartsWithThreeFactorsOrFewerAndCancelGivesFive) {
  // The proposal is the retained number capped at 3: 5 gives "3" and 2 gives "2".
  for (const auto& [retained, shown] : {std::pair{5, "3"}, std::pair{2, "2"}}) {
    push_dialog_script([shown = shown](Dialog& d) {
      EXPECT_EQ(d.text(SAVED), shown);  // saved factors a clustering can classify on
      EXPECT_EQ(d.text(OBJECTS), "");
      EXPECT_EQ(d.text(VARIABLES), shown);
      EXPECT_EQ(d.text(PLANE), shown);
      click(d, CANCEL_BUTTON);
    });
    FactorCounts counts;
    EXPECT_EQ(run_my_afatt_box(retained, counts, nullptr), CANCELLED);
  }
  FactorCounts counts;
  // The script ends without pressing a button, and the run must still come back as cancelled.
  push_dialog_script([](Dialog&) {});  // closed like Esc
  EXPECT_EQ(run_my_afatt_box(3, counts, nullptr), CANCELLED);
}

// Saving no factor (an emptied field or a 0) is warned about, and No keeps the dialog and what was
// typed; the proposal is taken as it stands.
TEST_F(FactorCountTest, NoFactorSavedIsWarnedAndNoGoesBack) {
  std::string kept;
  // One answer for each OK that meets no saved factor: first the empty field, then the "0". The
  // third OK, with 4, asks nothing.
  ui->box_answers = {ANSWER_NO, ANSWER_NO};
  push_dialog_script([&](Dialog& d) {
    type_text(d, SAVED, "");
    click(d, OK_BUTTON);
    type_text(d, SAVED, "0");
    type_text(d, OBJECTS, "2");
    click(d, OK_BUTTON);
    // Read after the second No, to show that the dialog did not reset the other fields.
    kept = d.text(OBJECTS);
    type_text(d, SAVED, "4");
    click(d, OK_BUTTON);
  });
  FactorCounts counts;
  EXPECT_EQ(run_my_afatt_box(6, counts, nullptr), STATUS_OK);
  ASSERT_EQ(ui->boxes.size(), 2u);
  for (const auto& box : ui->boxes) {
    EXPECT_EQ(box.text, message(970));
    // The second button must be the default, so that a hasty Enter does not accept saving nothing.
    EXPECT_EQ(box.style & BOX_DEFAULT_SECOND, BOX_DEFAULT_SECOND);
  }
  EXPECT_EQ(kept, "2");
  EXPECT_EQ(counts.saved, 4);
  EXPECT_EQ(counts.objects, 2);
  // OK on the untouched proposal takes the 3 without a question, so the box count below stays at
  // 2. The earlier 4 in counts is overwritten and not offered again.
  push_dialog_script([](Dialog& d) { click(d, OK_BUTTON); });
  EXPECT_EQ(run_my_afatt_box(6, counts, nullptr), STATUS_OK);
  EXPECT_EQ(counts.saved, 3);
  EXPECT_EQ(ui->boxes.size(), 2u);
}

TEST_F(FactorCountTest, PreviewRunsForAValidCountAndShowsItsFile) {
  std::vector<int> previews;
  const std::string file = scratch.file("quality.txt");
  scratch.write("quality.txt", "preview\n");
  // Records each count it is asked for and returns a file that already exists, so the test sees
  // both when the dialog calls it and what it does with the path.
  const QualityPreview preview = [&](int n) {
    previews.push_back(n);
    return file;
  };
  push_dialog_script([&](Dialog& d) {
    type_text(d, SAVED, "");
    click(d, PREVIEW);  // empty: nothing
    type_text(d, SAVED, "5");
    click(d, PREVIEW);  // past the retained factors
    type_text(d, SAVED, "2");
    click(d, PREVIEW);
    // The same count again runs the preview again; no earlier result is reused, hence two entries
    // and two launches.
    click(d, PREVIEW);
    type_text(d, SAVED, "1");
    click(d, OK_BUTTON);
  });
  FactorCounts counts;
  EXPECT_EQ(run_my_afatt_box(4, counts, preview), STATUS_OK);
  EXPECT_EQ(previews, (std::vector<int>{2, 2}));
  // The count comes from the field at OK, not from the last preview, which ran with 2.
  EXPECT_EQ(counts.saved, 1);
  // The single box belongs to the 5, which is over the limit of 4. The empty field went by without
  // a box or a call.
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(607), 4)), std::string::npos);
  ASSERT_EQ(ui->launches.size(), 2u);
  EXPECT_EQ(ui->launches[0].argv.at(1), file);
  EXPECT_EQ(ui->launches[0].argv.at(2), "1");
}

TEST_F(ResultDialogTest, ViewerGetsThePlaneFileAndTheLanguage) {

  out.write("survey.vnt", "1 2 0 1 0 0\n");
  const std::string plane = out.file("survey.vnt");
  const std::string report = out.file("ACOMP000.TXT");
  // An empty file is enough, because launches are only recorded by the scripted interface.
  out.write("ventrik", "");  // the viewer's program file in the program folder
  shell().program_dir = out.dir();
  shell().settings.language = LANGUAGE_ITALIAN;
  // The call returns while the dialog is still open; afatt_result_dialog then hands out the
  // current one, and the clicks go straight to it.
  open_afatt_result_dlg_box(true, report, plane);
  std::shared_ptr<Dialog> d = afatt_result_dialog();
  ASSERT_NE(d, nullptr) << dialog_error();
  EXPECT_EQ(d->text(afatt_result_dlg_box::TEXT), message(797));
  click(*d, afatt_result_dlg_box::VIEWER);
  ASSERT_EQ(ui->launches.size(), 1u);
  const ProgramLaunch& viewer = ui->launches[0];
  // The whole argument vector is compared, so an extra or reordered argument fails too.
  EXPECT_EQ(viewer.argv, (std::vector<std::string>{out.file("ventrik"), plane, "1"}));
  // The dialog must stay usable while the viewer is open, so the launch does not wait for it.
  EXPECT_FALSE(viewer.wait);
  click(*d, afatt_result_dlg_box::REPORT);
  ASSERT_EQ(ui->launches.size(), 2u);
  EXPECT_EQ(ui->launches[1].argv.at(1), report);
  EXPECT_EQ(ui->launches[1].argv.at(5), "1");  // shown as plain text

  // A second analysis replaces the dialog; Close ends it.
  open_afatt_result_dlg_box(false, report, plane);
  std::shared_ptr<Dialog> second = afatt_result_dialog();
  ASSERT_NE(second, nullptr);
  // d still holds the first dialog, so the second cannot have been given the same address and the
  // comparison is meaningful.
  EXPECT_NE(second, d);
  click(*second, afatt_result_dlg_box::CLOSE);
  EXPECT_EQ(afatt_result_dialog(), nullptr);

  // An analysis that wrote no plane file leaves the viewer button off.
  open_afatt_result_dlg_box(true, report, "");
  ASSERT_NE(afatt_result_dialog(), nullptr);
  // The viewer program is still in the folder here, so only the empty plane path can have disabled
  // the button.
  EXPECT_FALSE(afatt_result_dialog()->enabled(afatt_result_dlg_box::VIEWER));
}

// The program folder holds no viewer file, so the click must end in an error box with the full
// path that was tried. Neither the report nor the plane file is written here, and the dialog opens
// all the same.
TEST_F(ResultDialogTest, MissingViewerIsSaidAndNothingStarts) {
  shell().program_dir = out.dir();
  open_afatt_result_dlg_box(false, out.file("ACORR000.TXT"), out.file("survey.vnt"));
  std::shared_ptr<Dialog> d = afatt_result_dialog();
  ASSERT_NE(d, nullptr);
  click(*d, afatt_result_dlg_box::VIEWER);
  EXPECT_TRUE(ui->launches.empty());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].caption, "Error");
  // The temporary string lives until the end of the full expression, so its c_str stays valid
  // while the message is formatted.
  EXPECT_EQ(ui->boxes[0].text, format_message(message(841), (out.dir() + "ventrik").c_str()));
}

}  // namespace
}  // namespace kolm
