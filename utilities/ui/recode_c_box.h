#pragma once
// The grouping dialog "RecodeCBox": the categories of a CATEGORIAL variable gathered into groups
// that become the categories of a new CATEGORIAL variable.

namespace kolm::recode_c_box {

enum : int {
  CAPTION = 720,
  LEFT_LABEL = 721,
  LEFT = 722,      // categories not yet in a group
  PUT = 723,
  GROUPS_LABEL = 724,
  GROUPS = 725,
  MEMBERS_LABEL = 726,
  MEMBERS = 727,   // categories of the chosen group
  TAKE_OUT = 728,
  NAME_LABEL = 729,
  NAME = 730,
  DEFINE = 731,
  HELP_BUTTON = 732,
  CANCEL_BUTTON = 735,
};

constexpr int HELP_TOPIC = 2018;

}  // namespace kolm::recode_c_box
