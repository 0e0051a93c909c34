#pragma once
// A viewer window for tests: the scripted Ui, the installed strings, a fixed plot size, and small
// plane files written on the spot.

#include <memory>
#include <string>
#include <vector>

#include "support/scripted_ui.h"
#include "support/temp_dir.h"
#include "viewer/tmain.h"

namespace ventrik::test {

inline std::string strings_dir() { return std::string(KOLM_FIXTURES) + "/../../resources/viewer/"; }
inline std::string fixture(const std::string& name) { return std::string(KOLM_FIXTURES) + "/viewer/" + name; }

struct ViewerWindow {
  kolm::test::ScopedScriptedUi ui;
  kolm::test::TempDir dir;
  std::unique_ptr<TMain> main;

  explicit ViewerWindow(std::vector<std::string> args = {"ventrik"}, int width = 640, int height = 460) {
    StartOptions options;
    options.args = std::move(args);
    options.program_dir = strings_dir();
    options.plot_width = width;
    options.plot_height = height;
    main = std::make_unique<TMain>(options);
  }
  TMain* operator->() { return main.get(); }
  // Opens a plane file through the open dialog.
  void open(const std::string& path) {
    ui->file_answers.push_back({path});
    main->Apri1Click();
  }
  std::string last_box_text() { return ui.get().boxes.empty() ? std::string() : ui.get().boxes.back().text; }
  size_t box_count() { return ui.get().boxes.size(); }
};

// A plane of two factors: one line per element "name class x y" with contributions 100.
inline std::string plane_text(const std::vector<std::vector<std::string>>& groups, int factors = 2) {
  std::string text = std::to_string(factors);
  for (const auto& g : groups) text.append(" ").append(std::to_string(g.size()));
  for (size_t i = groups.size(); i < 4; ++i) text += " 0";
  text += " 0\n";
  for (int k = 0; k < factors; ++k) text += "10.0\n";
  for (const auto& g : groups) {
    for (const std::string& line : g) text += line + "\n";
  }
  return text;
}

}  // namespace ventrik::test
