#pragma once
// The class dialog "RecodeQBox": a QUANTITATIVE or COUNT variable cut into classes that become the
// categories of a new CATEGORIAL variable.

namespace kolm::recode_q_box {

enum : int {
  CAPTION = 580,
  CLASSES_LABEL = 581,
  CLASSES = 582,
  TYPE_LABEL = 583,
  TYPE_LIST = 584,
  WEIGHT_LABEL = 585,
  WEIGHT = 586,
  THRESHOLDS_LABEL = 587,
  THRESHOLDS = 588,
  NAME_LABEL = 589,
  NAME = 590,
  PREVIEW = 593,
  DEFINE = 594,
  SKIP = 595,
  CANCEL_BUTTON = 596,
  HELP_BUTTON = 597,
};

constexpr int HELP_TOPIC = 2017;

}  // namespace kolm::recode_q_box
