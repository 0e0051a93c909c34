/*
 * Hands out queued answers front first, one per call, so a test must queue them in the order the
 * calls come; with its queue empty, a chooser reports a cancel.
 */
#include "support/scripted_ui.h"

namespace kolm::test {

int ScriptedUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  boxes.push_back({text, caption, style});
  if (!box_answers.empty()) {
    int answer = box_answers.front();
    box_answers.pop_front();
    return answer;
  }
  // Unanswered, a box gives its default button: the first, or the second when the style says so.
  const bool second = (style & BOX_DEFAULT_SECOND) != 0;
  // Only the low four bits name the button set; the mask keeps the other style bits out of the
  // match.
  switch (style & 0xF) {
    case BOX_YES_NO: return second ? ANSWER_NO : ANSWER_YES;
    case BOX_OK_CANCEL: return second ? ANSWER_CANCEL : ANSWER_OK;
    default: return ANSWER_OK;
  }
}

bool ScriptedUi::choose_file(const FileChooserRequest& request, std::vector<std::string>& paths) {
  file_requests.push_back(request);
  // Cleared before the queue is checked, so a cancelled choice leaves none of the caller's old
  // paths behind.
  paths.clear();
  if (file_answers.empty()) return false;
  paths = file_answers.front();
  file_answers.pop_front();
  return !paths.empty();
}

bool ScriptedUi::choose_folder(const std::string&, const std::string&, std::string& folder) {
  if (folder_answers.empty()) return false;
  folder = folder_answers.front();
  folder_answers.pop_front();
  return !folder.empty();
}

bool ScriptedUi::start_program(const ProgramLaunch& launch) {
  launches.push_back(launch);
  return start_succeeds;
}

void ScriptedUi::show_help(const std::string& help_path, int topic) {
  help_calls.emplace_back(help_path, topic);
}

ScopedScriptedUi::ScopedScriptedUi() { set_ui(&ui_); }
// Sets null, not the Ui installed before, so these scopes are not meant to nest.
ScopedScriptedUi::~ScopedScriptedUi() { set_ui(nullptr); }

}  // namespace kolm::test
