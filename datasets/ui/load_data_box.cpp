#include "datasets/ui/load_data_box.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "datasets/content_description.h"
#include "datasets/data_set.h"
#include "datasets/input_file.h"
#include "datasets/load_data_set.h"
#include "datasets/ui/description_box.h"
#include "platform/dialog.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "core/file_filters.h"
#include "core/file_line.h"
#include "core/errors.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shell/output.h"
#include "shell/text_editor.h"
#include "shell/ui/status_progress.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using namespace load_data_box;

// A status other than a failure: the box is a warning, without "The operation failed".
constexpr Status TABS_NOTICE = 3;

// What the dialog keeps between its events: the faulty description's first line and its box.
struct LoadBoxState {
  int first_error_line = 0;
  std::string param_path;
  std::shared_ptr<Dialog> error_box;
};

// A filter named in the user's language, its patterns shown after the name.
FileFilter named_filter(const std::string& name, const char* shown, const char* pattern) {
  return {name + " (" + shown + ")", pattern};
}

}  // namespace

std::vector<FileFilter> data_file_filters() {
  // Every kind the package reads comes first: a file that describes itself needs no other choice.
  // Its name alone: the list of ten patterns would not fit the chooser's field.
  return {{message(964), "*.csv;*.tsv;*.txt;*.dat;*.sav;*.zsav;*.por;*.dta;*.sas7bdat;*.xpt"},
          named_filter(message(965), "*.csv *.tsv *.txt", "*.csv;*.tsv;*.txt"),
          named_filter(message(966), "*.csv", "*.csv"),
          named_filter(message(967), "*.tsv", "*.tsv"),
          named_filter(message(968), "*.dat", "*.dat"),
          named_filter(format_message(message(963), "SPSS"), "*.sav *.zsav *.por", "*.sav;*.zsav;*.por"),
          named_filter(format_message(message(963), "Stata"), "*.dta", "*.dta"),
          named_filter(format_message(message(963), "SAS"), "*.sas7bdat *.xpt", "*.sas7bdat;*.xpt"),
          named_filter(message(969), "*", "*")};
}

namespace {

bool choose(int title, std::vector<FileFilter> filters, std::string& path) {
  FileChooserRequest request;
  request.title = message(title);
  request.initial_dir = shell().working_dir;
  request.filters = std::move(filters);
  std::vector<std::string> paths;
  if (!ui().choose_file(request, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

void choose_data_file(Dialog& dialog) {
  std::string path;
  if (!choose(98, data_file_filters(), path)) return;
  dialog.set_text(DATA_PATH, path);
  // A description next to the data, named like it with "TXT", is proposed with the name.
  const std::string param = path.size() < 3 ? std::string() : path.substr(0, path.size() - 3) + "TXT";
  if (!param.empty() && param != path && std::filesystem::exists(param)) {
    dialog.set_text(PARAM_PATH, param);
    dialog.set_text(NAME, std::filesystem::path(path).stem().string());
    return;
  }
  // A file that describes itself needs only a name.
  if (content_kind(path) == ContentKind::None) return;
  dialog.set_text(PARAM_PATH, "");
  if (dialog.text(NAME).empty()) dialog.set_text(NAME, std::filesystem::path(path).stem().string());
}

// An entry's file: a name typed without a folder is one of the working folder.
std::string entry_path(Dialog& dialog, int edit) { return resolve_in_folder(shell().working_dir, dialog.text(edit)); }

void show_entry_file(Dialog& dialog, int edit) {
  const std::string path = entry_path(dialog, edit);
  if (path.empty()) return;
  // A pipe or device would leave the editor waiting or reading for ever.
  if (const InputOpen check = check_input_file(path); check != InputOpen::Opened) {
    set_message(input_open_message(path, check));
    report_error(STATUS_FAIL);
    return;
  }
  open_text_file(path, 1, 0, 0);
}

void look_for_tabs(Dialog& dialog) {
  const std::string path = entry_path(dialog, DATA_PATH);
  if (path.empty()) {
    set_message(format_text("Data file: %s", message(67)));
    report_error(STATUS_FAIL);
    return;
  }
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, opened);
  if (file == nullptr) {
    set_message(input_open_message(path, opened));
    report_error(STATUS_FAIL);
    return;
  }
  std::string line;
  read_text_line(file, line);
  std::fclose(file);
  if (line.find('\t') == std::string::npos) return;
  set_message(message(946));
  report_error(TABS_NOTICE);
}

void open_error_box(Dialog& owner, LoadBoxState& state) {
  state.error_box = open_modeless_dialog("MyDialogBox", [&state](Dialog& box, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      box.set_title(format_message(message(120), message(828)));
      box.set_text(ERROR_TEXT, diagnostics().text());
      // The file, and the first faulty line as it reads, so the fault can be seen without the editor.
      std::string where = format_message(message(136), state.param_path.c_str());
      const std::string line = quoted_file_line(state.param_path, state.first_error_line);
      if (!line.empty()) where += format_message(message(933), state.first_error_line, line.c_str());
      box.set_text(ERROR_FILE, where);
      for (int id : {ERROR_TEXT, ERROR_FILE, OPEN_AT_ERROR, CLOSE_BOX}) box.set_style(id, STYLE_PLAIN);
      return true;
    }
    if (event.kind == DialogEventKind::Close) return false;
    if (event.notify != Notify::Clicked) return false;
    if (event.id == OPEN_AT_ERROR) {
      open_text_file(state.param_path, state.first_error_line, 0, 0);
      return true;
    }
    if (event.id == CLOSE_BOX) {
      box.end(0);
      return true;
    }
    return false;
  });
  (void)owner;
}

void load(Dialog& dialog, LoadBoxState& state) {
  DataSet* set = current_data_set();
  if (set == nullptr) return;
  state.error_box.reset();  // an earlier box belongs to a description that may have changed
  LoadRequest request{entry_path(dialog, DATA_PATH), entry_path(dialog, PARAM_PATH), dialog.text(NAME), nullptr,
                      status_progress()};
  // Without a parameter file, a file that describes itself shows its description first.
  ContentDescription description;
  if (request.param_path.empty() && !request.name.empty() && !request.data_path.empty() &&
      find_data_set(request.name) < 0 && content_kind(request.data_path) != ContentKind::None) {
    ui().set_wait_cursor(true);
    const int described = describe_data_file(request.data_path, description, request.progress);
    end_status_progress();
    ui().set_wait_cursor(false);
    if (described != STATUS_OK) return;  // reported
    const DescriptionChoice choice = run_description_box(description);
    if (!choice.load) return;
    if (choice.saved_path.empty()) {
      request.description = &description;
    } else {
      request.param_path = choice.saved_path;  // the next load and the projects find it
      dialog.set_text(PARAM_PATH, choice.saved_path);
    }
  }
  // The wait cursor and the red label are shown only while the data file is read, so that a
  // refused entry or a faulty description is reported with the normal cursor.
  request.reading_data = [&dialog](bool reading) {
    dialog.show(READING_LABEL, reading);
    ui().set_wait_cursor(reading);
  };
  const LoadResult result = load_data_set(*set, request);
  end_status_progress();
  if (result.outcome == LoadOutcome::DescriptionFaulty) {
    state.first_error_line = result.first_error_line;
    state.param_path = set->param_path;
    ui().beep();
    open_error_box(dialog, state);
    return;
  }
  if (result.outcome != LoadOutcome::Loaded) return;
  // What reading a statistical file changed or decided (renamed variables, dates as days ...).
  for (const std::string& notice : result.notices) {
    shell().line_buffer = notice;
    log_line();
  }
  if (result.data_errors > 0) {
    const std::string listing = offer_error_listing(*set);
    if (!listing.empty()) open_text_file(listing, 1, 0, 0);
  }
  set->saved = true;
  dialog.end(DIALOG_OK);
}

void init(Dialog& dialog) {
  set_dialog_owner(&dialog);
  dialog.set_title(message(119));
  for (int id : {DATA_LABEL, PARAM_LABEL, NAME_LABEL}) dialog.set_style(id, STYLE_LABEL);
  dialog.set_style(READING_LABEL, STYLE_LABEL_RED);
  for (int id : {DATA_PATH, CHOOSE_DATA, SHOW_DATA, PARAM_PATH, CHOOSE_PARAM, SHOW_PARAM, LOOK_FOR_TABS, NAME,
                 HELP_BUTTON, SHOW_ANY_FILE, OK_BUTTON, CANCEL_BUTTON}) {
    dialog.set_style(id, STYLE_PLAIN);
  }
  dialog.show(READING_LABEL, false);
  dialog.set_help_topic(HELP_TOPIC);
  // The user starts by typing or choosing the data file.
  dialog.set_focus(DATA_PATH);
}

bool command(Dialog& dialog, int id, LoadBoxState& state) {
  std::string path;
  switch (id) {
    case CHOOSE_DATA: choose_data_file(dialog); return true;
    case CHOOSE_PARAM:
      if (choose(99, file_filters({"txt"}), path)) {
        dialog.set_text(PARAM_PATH, path);
      }
      return true;
    case SHOW_ANY_FILE:
      if (choose(142, file_filters({"txt"}), path)) open_text_file(path, 1, 0, 0);
      return true;
    case SHOW_DATA: show_entry_file(dialog, DATA_PATH); return true;
    case SHOW_PARAM: show_entry_file(dialog, PARAM_PATH); return true;
    case LOOK_FOR_TABS: look_for_tabs(dialog); return true;
    case OK_BUTTON: load(dialog, state); return true;
    case CANCEL_BUTTON: dialog.end(DIALOG_CANCEL); return true;
    case HELP_BUTTON: ui().show_help(shell().help_path, HELP_TOPIC); return true;
    default: return false;
  }
}

}  // namespace

int run_load_data_box(const LoadBoxEntries& entries) {
  LoadBoxState state;
  const int result = run_modal_dialog("LoadDataBox", [&state, &entries](Dialog& dialog, const DialogEvent& event) {
    if (event.kind == DialogEventKind::Init) {
      init(dialog);
      dialog.set_text(DATA_PATH, entries.data_path);
      dialog.set_text(PARAM_PATH, entries.param_path);
      dialog.set_text(NAME, entries.name);
      if (entries.load_at_once) load(dialog, state);
      return true;
    }
    if (event.kind != DialogEventKind::Command || event.notify != Notify::Clicked) return false;
    return command(dialog, event.id, state);
  });
  state.error_box.reset();
  set_dialog_owner(nullptr);
  return result;
}

}  // namespace kolm
