/*
 * Starts a program with posix_spawn, waits for it and hands back what it left. Its two output
 * streams go to files in tmpdir, which slurp reads after the child has ended and which are then
 * removed. The file names are fixed, so runs at the same time need separate folders.
 */
#include "support/batch_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace kolm::test {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

BatchRun run_kolmbatch(const std::vector<std::string>& arguments, const std::string& working_dir,
                       const std::string& tmpdir, const std::string& program_path) {
  const std::string program = program_path.empty() ? std::string(KOLM_BIN_DIR) + "/kolmbatch" : program_path;
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The child gets these two variables and nothing else of the caller's environment.
  std::vector<std::string> env_text = {"TMPDIR=" + tmpdir, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = tmpdir + "/kolmbatch.stdout";
  const std::string err = tmpdir + "/kolmbatch.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added, so a relative tmpdir is resolved before the
  // folder changes.
  if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  BatchRun run;
  pid_t pid = 0;
  // A failed start leaves status at -1.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = slurp(out);
  run.err = slurp(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

}  // namespace kolm::test
