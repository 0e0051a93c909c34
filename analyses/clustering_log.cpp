// What the end of a clustering leaves in the daily log and the output pane, and the kolmbatch
// command that replays it.

#include "analyses/batch_command.h"
#include "analyses/clustering.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

// Each message ends its own line, so the two line breaks before message 855 leave two blank lines
// in the log.
std::string clustering_log_text(const ClusteringResult& result) {
  std::string text;
  text += std::string(message(763)) + "\n";
  text += format_message(message(764), result.report_path.c_str()) + "\n";
  text += std::string(message(765)) + "\n";
  text += std::string(message(766)) + "\n";
  text += std::string(message(813)) + "\n";
  text += format_message(message(767), result.output_dir.c_str()) + "\n";
  text += format_text("\n\n%s\n", message(855));
  text += format_text("%s\n", message(856));
  return text;
}

// One entry per line, without line breaks or blank lines. Message 813 comes before 766 here, while
// the log text has them the other way round.
std::vector<std::string> clustering_pane_lines(const ClusteringResult& result) {
  return {message(763),
          format_message(message(764), result.report_path.c_str()),
          message(765),
          message(813),
          message(766),
          format_message(message(767), result.output_dir.c_str()),
          message(855),
          message(856)};
}

// Only the path goes through shell_word, since the rest is fixed text and integers. A choice of 3
// and 5 adds "--choose 3,5"; with no choice the option is left out, so the command never ends in
// an option without a value.
std::string clustering_batch_command(const ClusteringRequest& request, const std::vector<int>& chosen) {
  std::string command = "kolmbatch cluster --pcs " + shell_word(request.pcs_path) +
                        " --runs " + std::to_string(request.runs) + " --kept " + std::to_string(request.kept) +
                        " --classes " + std::to_string(request.classes) +
                        " --random-start " + std::to_string(request.random_start);
  if (!chosen.empty()) {
    command += " --choose ";
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (i > 0) command += ',';
      command += std::to_string(chosen[i]);
    }
  }
  return command;
}

}  // namespace kolm
