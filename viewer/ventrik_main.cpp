// The viewer program: one window showing a plane file, started by the main program with the plane
// file and the language, or alone.
#include <QApplication>

#include "viewer/tmain.h"
#include "viewer/viewer_ui.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
