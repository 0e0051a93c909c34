// graphic: the tree display the main program starts after a clustering, with the tree file and
// the language number. One display runs at a time: a second start leaves at once, and the
// running one follows the files when a new clustering rewrites them.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/named_instance.h"
#include "platform/numeric_locale.h"
#include "tools/graphic/graphic_texts.h"
#include "tools/graphic/graphic_window.h"

namespace {

constexpr const char* INSTANCE_NAME = "Graphic_is_running";

int run(int argc, char** argv) {
  kolm::NamedInstance instance;
  if (!instance.acquire(INSTANCE_NAME)) return 0;
  QApplication app(argc, argv);
  kolm::keep_c_numbers();  // the application object took the locale from the environment
  QApplication::setApplicationName("graphic");
  const std::vector<std::string> args(argv, argv + argc);
  graphic::GraphicWindow window(graphic::parse_command_line(args));
  window.follow_requests(INSTANCE_NAME);
  window.show();
  return QApplication::exec();
}

}  // namespace

// An exception that reaches the top (memory exhausted above all) ends the program with its
// reason instead of an abort.
int main(int argc, char** argv) {
  kolm::keep_c_numbers();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("graphic: not enough memory\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "graphic: %s\n", failure.what());
  }
  return 1;
}
