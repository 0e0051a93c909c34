// main() of the GUI test programs: the offscreen platform unless one is set, one QApplication
// for the whole run. Each test installs its own Ui.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/numeric_locale.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  kolm::keep_c_numbers();  // as every program does once its application object is made
  return RUN_ALL_TESTS();
}
