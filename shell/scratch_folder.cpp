/*
 * Prepares the per-user folder and a locked folder for this run, and records both in the shell
 * state. Opening first closes what an earlier call left, then checks, sweeps and creates in that
 * order; a failure shows a warning box and returns STATUS_FAIL with user_dir empty. The lock in
 * the state tells closing whether there is a folder to remove.
 */
#include "shell/scratch_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"
#include "platform/ui_port.h"
#include "shell/configuration.h"
#include "core/shell_state.h"

namespace kolm {
namespace {

// Start-up has not read the message table yet: the texts are those of the other start-up errors.
std::string refusal_text(FolderRefusal refusal, const std::string& folder) {
  const char* why = nullptr;
  switch (refusal) {
    case FolderRefusal::Link: why = "is a link"; break;
    case FolderRefusal::NotAFolder: why = "is not a folder"; break;
    case FolderRefusal::OtherOwner: why = "belongs to another user"; break;
    case FolderRefusal::OpenToOthers: why = "is open to other users and its mode cannot be changed"; break;
    // Reads errno as the failed folder call left it, so nothing that can change it belongs between
    // that failure and this text.
    default: return format_text("Could not create the scratch folder <%s>: %s.", folder.c_str(), std::strerror(errno));
  }
  return format_text("The scratch folder <%s> %s.\nIt is not used; set TMPDIR to a folder of your own.", folder.c_str(),
                     why);
}

Status refuse(const std::string& text) {
  ui().message_box(text, INIT_ERROR_CAPTION, BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
  return STATUS_FAIL;
}

}  // namespace

std::string user_folder_path() { return per_user_folder(); }

Status open_scratch_folders() {
  ShellState& sh = shell();
  close_scratch_folders();
  sh.user_dir.clear();
  const std::string user = user_folder_path();
  if (user.empty()) {
    // Read again only to name the folder in the message; /tmp stands in when TMPDIR is unset.
    const char* named = std::getenv("TMPDIR");
    return refuse(format_text("Could not find the temporary folder <%s>: TMPDIR must name an existing folder.",
                              named != nullptr ? named : "/tmp"));
  }
  const FolderRefusal refusal = make_private_folder(user);
  if (refusal != FolderRefusal::None) return refuse(refusal_text(refusal, user));
  // Sweeping waits until the user folder has been accepted, so nothing is removed from a refused
  // one.
  sweep_ended_instance_folders(user);
  InstanceFolder instance;
  if (!make_instance_folder(user, instance)) return refuse(refusal_text(FolderRefusal::CannotCreate, user + "run-"));
  // The state is filled only after both folders exist, so user_dir is never set for a
  // half-finished opening.
  sh.user_dir = user;
  sh.scratch_dir = instance.path;
  sh.scratch_lock = instance.lock;
  return STATUS_OK;
}

void close_scratch_folders() {
  ShellState& sh = shell();
  // Only a folder this program made and locked is removed; a folder given by a caller is not ours.
  if (sh.scratch_lock < 0) return;
  InstanceFolder instance{sh.scratch_dir, sh.scratch_lock};
  remove_instance_folder(instance);
  sh.scratch_dir.clear();
  // With -1 here a second call returns at once instead of removing the folder again.
  sh.scratch_lock = -1;
}

}  // namespace kolm
