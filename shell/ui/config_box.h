/*
 * Numbers by which config_box.cpp addresses the controls of the settings dialog, and the help
 * topic it opens; they must agree with the dialog's own layout.
 */
#pragma once
// Control ids of the settings dialog "ConfigBox".

namespace kolm::config_box {

enum : int {
  LANGUAGE_LIST = 311,
  EDITOR_PATH = 312,
  MISSING_CODE = 313,
  HELP_BUTTON = 315,
  LANGUAGE_LABEL = 316,
  EDITOR_LABEL = 317,
  MISSING_LABEL = 318,
  CLASSES_LABEL = 320,
  CLASSES_NOTE = 321,
  N_CLASSES = 322,
  THRESHOLD_LABEL = 323,
  THRESHOLD_LIST = 324,
  OK_BUTTON = 325,
  CANCEL_BUTTON = 326,
  HELP_KIND_LIST = 327,
  HELP_KIND_LABEL = 328,
};

constexpr int HELP_TOPIC = 2000;

}  // namespace kolm::config_box
