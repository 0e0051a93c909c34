/*
 * Holds the recent files, output folders and window layout in one program-wide record and converts
 * them to and from lines of the settings file. Reading matches each line's first field against the
 * known keys and passes over the others. Each function that remembers, forgets or clears something
 * changes the record first and then calls store_settings_quietly, so the change holds for this run
 * even when nothing is written.
 */
#include "shell/recent_files.h"

#include <algorithm>
#include <strings.h>

#include "core/fields.h"
#include "core/shell_state.h"
#include "core/file_names.h"
#include "platform/byte_io.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "shell/configuration.h"

namespace kolm {
namespace {

bool is_key(const std::string& field, const char* key) { return ::strcasecmp(field.c_str(), key) == 0; }

// An empty text is refused as well, so a folder or layout that was never set yields no line.
bool storable(const std::string& path) { return !path.empty() && path.find_first_of("\"#\r\n") == std::string::npos; }

// The settings file's key of each OutputKind; the factorial one keeps the key it always had.
constexpr const char* OUTPUT_KEYS[OUTPUT_KIND_COUNT] = {"OUTPUT_FOLDER", "CLUSTERING_FOLDER", "TABLES_FOLDER"};

}  // namespace

RememberedSettings& remembered() { return program_state().part<RememberedSettings>(); }

void read_remembered_settings(const std::string& path) {
  RememberedSettings& r = remembered();
  r.recent_files.clear();
  FilePtr file = open_file(path, "rb");
  if (!file) return;
  std::string line;
  while (read_text_line(file.get(), line)) {
    int status = 0;
    std::vector<std::string> f;
    const int n = split_fields(line, 3, ' ', status, f);
    if (n == 3 && is_key(f[0], "RECENT_DATA_SET")) {
      // Lines are stored newest first, so it is the oldest entries that are dropped once ten are
      // in.
      if (r.recent_files.size() < RECENT_FILE_LIMIT) r.recent_files.push_back({false, f[1], f[2]});
    } else if (n >= 2 && is_key(f[0], "RECENT_PROJECT")) {
      if (r.recent_files.size() < RECENT_FILE_LIMIT) r.recent_files.push_back({true, f[1], ""});
    } else if (n >= 2 && is_key(f[0], "WINDOW_LAYOUT")) {
      r.window_layout = f[1];
    } else if (n >= 2) {
      // A key that matches none of the three leaves the record as it was; when a key occurs twice,
      // the later line wins.
      for (int k = 0; k < OUTPUT_KIND_COUNT; ++k)
        if (is_key(f[0], OUTPUT_KEYS[k])) r.output_folders[k] = f[1];
    }
  }
}

std::string remembered_settings_text() {
  const RememberedSettings& r = remembered();
  std::string text;
  for (const RecentFile& f : r.recent_files) {
    if (f.project && storable(f.path)) {
      text += "RECENT_PROJECT         \"" + f.path + "\"\n";
    } else if (!f.project && storable(f.path) && storable(f.param_path)) {
      text += "RECENT_DATA_SET        \"" + f.path + "\" \"" + f.param_path + "\"\n";
    }
  }
  for (int k = 0; k < OUTPUT_KIND_COUNT; ++k) {
    if (!storable(r.output_folders[k])) continue;
    std::string key = OUTPUT_KEYS[k];
    // Pads the key to 23 characters, the column the other lines use: OUTPUT_FOLDER (13) gets ten
    // blanks. A key of 23 or more would still get one blank, without which key and value would run
    // together.
    key.resize(std::max<size_t>(key.size() + 1, 23), ' ');
    text += key + "\"" + r.output_folders[k] + "\"\n";
  }
  if (storable(r.window_layout)) text += "WINDOW_LAYOUT          " + r.window_layout + "\n";
  return text;
}

void remember_recent_file(const RecentFile& file) {
  std::vector<RecentFile>& list = remembered().recent_files;
  // Equality covers all three fields, so the same data file opened with another parameter file
  // stays as a separate entry.
  std::erase(list, file);
  list.insert(list.begin(), file);
  if (list.size() > RECENT_FILE_LIMIT) list.resize(RECENT_FILE_LIMIT);
  store_settings_quietly();
}

void forget_recent_file(const RecentFile& file) {
  std::erase(remembered().recent_files, file);
  store_settings_quietly();
}

void clear_recent_files() {
  remembered().recent_files.clear();
  store_settings_quietly();
}

// A reference to the live list, not a copy: remembering, forgetting or clearing changes what the
// holder sees.
const std::vector<RecentFile>& recent_files() { return remembered().recent_files; }

const std::string& remembered_output_folder(OutputKind kind) {
  return remembered().output_folders[static_cast<int>(kind)];
}

void remember_output_folder(const std::string& folder, OutputKind kind) {
  std::string& kept = remembered().output_folders[static_cast<int>(kind)];
  // An empty folder never wipes the remembered one, and an unchanged one costs no rewrite of the
  // settings file.
  if (folder.empty() || folder == kept) return;
  kept = folder;
  store_settings_quietly();
}

void remember_output_folder_of(const std::string& path, OutputKind kind) {
  const std::string folder = folder_of(path);
  if (!folder.empty()) remember_output_folder(folder, kind);
}

std::string output_chooser_folder(OutputKind kind) {
  const std::string& folder = remembered_output_folder(kind);
  // A folder that has gone is passed over but not forgotten, so it is offered again if it comes
  // back.
  return !folder.empty() && is_directory(folder) ? folder : shell().working_dir;
}

bool store_settings_quietly() {
  const ShellState& sh = shell();
  // Settings that were not read from the file (or confirmed in the settings dialog) would replace
  // the user's own with defaults.
  if (sh.program_dir.empty() || !remembered().from_file || sh.reconfigure_needed) return false;
  return write_configuration(sh.program_dir + SETTINGS_FILE_NAME);
}

}  // namespace kolm
