// The viewer program: one window showing a plane file, started by the main program with the plane
// file and the language, or alone.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <new>

#include "platform/numeric_locale.h"
#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

namespace {

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  kolm::keep_c_numbers();  // the application object took the locale from the environment
  QApplication::setApplicationName("VENTRIK");
  ventrik::ViewerUi viewer_ui;
  kolm::set_ui(&viewer_ui);
  ventrik::StartOptions options;
  for (int i = 0; i < argc && i < 4; ++i) options.args.emplace_back(argv[i]);
  options.program_dir = QApplication::applicationDirPath().toStdString() + "/";
  int rc = 0;
  {
    ventrik::TMain main_window(options);
    if (!main_window.FormCreate()) {
      kolm::set_ui(nullptr);
      return 1;
    }
    main_window.FormShow();
    rc = QApplication::exec();
  }
  kolm::set_ui(nullptr);
  return rc;
}

}  // namespace

// An exception that reaches the top (memory exhausted above all) ends the program with its
// reason instead of an abort.
int main(int argc, char** argv) {
  kolm::keep_c_numbers();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("ventrik: not enough memory\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "ventrik: %s\n", failure.what());
  }
  kolm::set_ui(nullptr);
  return 1;
}
