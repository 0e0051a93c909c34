#pragma once
// Folders that belong to one user inside a shared temporary folder: the per-user folder, checked
// before each use, and one instance folder per running program inside it, locked while the
// program runs so that a later start can tell a live folder from the leftover of a dead one.

#include <string>

namespace kolm {

enum class FolderRefusal {
  None,
  CannotCreate,   // missing and could not be made (errno tells why)
  Link,           // a symbolic link stands at the path
  NotAFolder,     // something else than a folder stands at the path
  OtherOwner,     // the folder belongs to another user
  OpenToOthers,   // ours, but its mode gives others access and could not be changed
};

// The per-user folder in the system temporary folder: "KOLMEN-<uid>" with its trailing separator;
// "" when there is no temporary folder. Not made or checked here (make_private_folder does that).
std::string per_user_folder();

// Makes path (mode 0700) when missing, or accepts the folder already there when it is a real
// folder owned by this user; a mode that lets others in is changed to 0700.
FolderRefusal make_private_folder(const std::string& path);

struct InstanceFolder {
  std::string path;  // with its trailing separator; empty when none was made
  int lock = -1;     // held open and locked while the program runs
};

// Makes a new folder "run-<pid>-XXXXXX" inside parent (mkdtemp, mode 0700) and locks it.
// False, with errno set, when it cannot be made.
bool make_instance_folder(const std::string& parent, InstanceFolder& folder);

// Removes the instance folder with everything in it and drops its lock; folder is then empty.
void remove_instance_folder(InstanceFolder& folder);

// Removes the instance folders in parent whose program has ended: its process is gone and
// nobody holds the folder's lock. Live folders and anything else in parent are left alone.
void sweep_ended_instance_folders(const std::string& parent);

// Removes path and, when it is a folder, everything in it, without following any link.
bool remove_tree(const std::string& path);

}  // namespace kolm
