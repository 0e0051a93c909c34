// didovida: the text editor and data viewer that the main program opens its reports and data in.

#include <QApplication>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/numeric_locale.h"
#include "tools/didovida/command_line.h"
#include "tools/didovida/editor_texts.h"
#include "tools/didovida/editor_window.h"

namespace {

int run(int argc, char** argv) {
  QApplication app(argc, argv);
  kolm::keep_c_numbers();  // the application object took the locale from the environment
  const didovida::EditorArgs args = didovida::parse_command_line(std::vector<std::string>(argv, argv + argc));
  didovida::use_editor_language(args.language);  // before the window builds its menus
  didovida::EditorWindow window;
  window.show();
  window.open(args);
  app.exec();
  return 0;
}

}  // namespace

// An exception that reaches the top (memory exhausted above all) ends the program with its
// reason instead of an abort.
int main(int argc, char** argv) {
  kolm::keep_c_numbers();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("didovida: not enough memory\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "didovida: %s\n", failure.what());
  }
  return 1;
}
