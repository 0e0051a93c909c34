// didovida: the text editor and data viewer that the main program opens its reports and data in.

#include <QApplication>
#include <string>
#include <vector>

#include "tools/didovida/command_line.h"
#include "tools/didovida/editor_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv, argv + argc);
  didovida::EditorWindow window;
  window.show();
  window.open(didovida::parse_command_line(args));
  app.exec();
  return 0;
}
