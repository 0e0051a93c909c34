// The main program: start-up in its fixed order, the main window, the event loop and the end of
// the run. The exit code is 0 unless an exception reached the top (memory exhausted above all):
// then its reason goes to standard error and the code is 1.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/numeric_locale.h"
#include "platform/qt/qt_ui.h"
#include "shell/help_topics.h"
#include "core/shell_state.h"
#include "shell/startup.h"
#include "core/string_table.h"
#include "shell/ui/main_window.h"

namespace {

void install_dialog_hooks() {
  kolm::set_dialog_text_resolver([](int n) { return std::string(kolm::message(n)); });
  kolm::set_control_topic_resolver(kolm::topic_for_control);
  kolm::set_help_path_provider([] { return kolm::shell().help_path; });
}

// Runs the window until it is closed. Files named on the command line (a data file, its
// description, a dictionary or a project) open once the window is up.
void run_main_window(QApplication& app) {
  kolm::MainWindow window;
  if (!kolm::prepare_main_window(window)) return;
  std::vector<std::string> files;
  const QStringList arguments = app.arguments();
  for (qsizetype k = 1; k < arguments.size() && files.size() < 2; ++k) files.push_back(arguments[k].toStdString());
  if (!files.empty()) QTimer::singleShot(0, &window, [&window, files] { window.open_files(files); });
  app.exec();
}

int report_uncaught(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    std::fputs("kolmwin: not enough memory\n", stderr);
  } else {
    std::fprintf(stderr, "kolmwin: %s\n", failure.what());
  }
  return 1;
}

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  kolm::keep_c_numbers();  // the application object took the locale from the environment
  kolm::QtUi qt_ui;
  kolm::set_ui(&qt_ui);
  install_dialog_hooks();
  int status = 0;
  try {
    if (kolm::start_engine(argc > 0 ? argv[0] : "") == kolm::STATUS_OK) run_main_window(app);
  } catch (const std::exception& failure) {
    status = report_uncaught(failure);
  }
  // Also after a failed or abandoned start-up: the log and the table may be open.
  kolm::finish_engine();
  kolm::set_ui(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  kolm::keep_c_numbers();
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    return report_uncaught(failure);
  }
}
