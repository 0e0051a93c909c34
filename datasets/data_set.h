#pragma once
// The in-memory description of open data sets and their variables. The values themselves live in
// the column cache (one fixed-size record per unit, see cache_format.h); these records hold the
// names, the layout of a record, the statistics and the classes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/variable_kinds.h"

namespace kolm {

// Threshold types (threshold_type); 1 and 2 match the configured default types.
enum : int { THRESHOLD_EXPLICIT = 0, THRESHOLD_WIDTH = 1, THRESHOLD_FREQUENCY = 2 };

constexpr int MAX_DATA_SET_NAME = 19;   // characters of a data-set name
constexpr int MAX_SHORT_NAME = 12;      // characters of a short name
constexpr int MAX_CODE = 5;             // characters of a category code
constexpr int MAX_COUNT_FIELD = 32767;  // counts kept in the 16-bit fields of the model
constexpr double NO_MIN = 1e20;         // minimum before any value is seen
constexpr double NO_MAX = -1e20;        // maximum before any value is seen
constexpr double NO_BOUND = -7777.0;    // a class bound that was not made
constexpr int INITIAL_SLOTS = 50;
constexpr int SLOT_GROWTH = 10;

struct Variable {
  std::string long_name;
  std::string short_name;
  bool short_name_changed = false;
  int kind = 0;
  bool classes_default = false;
  int n_classes = 0;
  std::vector<std::string> category_labels;  // CATEGORIAL: one per category
  std::vector<std::string> category_codes;   // CATEGORIAL: at most MAX_CODE characters each
  int weight = -1;                           // index of the weight variable, or -1
  int int_digits = 0;
  int decimals = 0;
  std::int32_t divisor = 0;
  std::string value_format;
  std::string value_format_fine;
  int column = 0;
  int start = 0;
  int width = 0;
  int display_width = 0;
  int role = 0;
  bool needs_classes = false;
  double sum = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
  double stdev = 0;
  double filtered_min = 0;
  double filtered_max = 0;
  std::vector<std::int32_t> class_counts;
  std::vector<double> class_weights;
  std::vector<double> class_means;
  std::vector<double> thresholds;           // n_classes + 1 bounds
  std::vector<double> filtered_thresholds;  // n_classes + 1 bounds of the second set
  bool classes_changed = false;
  bool threshold_default = false;
  int threshold_type = 0;
  std::int32_t n_valid = 0;
  double total_weight = 0;
  std::int32_t n_invalid = 0;
  std::int32_t n_missing = 0;
  std::string comment;
  std::int32_t n_fine_bins = 0;

  bool is_numeric() const { return kind == QUANTITATIVE || kind == COUNT; }
};

struct DataSet {
  std::string name;
  std::string data_path;
  std::string param_path;
  std::string cache_name;  // file name of the column cache in scratch_dir, empty before it exists
  int record_size = 0;
  std::vector<int> value_offsets;
  bool from_dictionary = false;
  bool from_stat_file = false;  // the data file is a statistical file (see stat_file.h)
  bool is_csv = false;
  std::int32_t n_units = 0;
  double missing_value = 0;
  std::int32_t missing_code = 0;
  int n_vars = 0;
  int max_name_len = 0;
  int max_categories = 0;
  std::vector<Variable> vars;
  int delimiter = 0;  // ',', ';', '\t', ' ' or 0 for fixed columns
  std::string header_text;
  bool saved = false;
  bool names_changed = false;
  bool quote_ids = false;
  bool headings = false;
  int n_columns = 0;  // fields a delimited record must have, set by the parameter reader
  // Delimited files written by spreadsheets and other programs:
  bool decimal_comma = false;              // QUANTITATIVE values are written with a decimal comma
  std::vector<std::string> missing_texts;  // cell texts that mean "no value" ("NA"), case ignored
  bool labels_in_data = false;             // a CATEGORIAL cell may hold its category's label
};

// Process-wide state of the data-set subsystem.
struct DataSetsState {
  std::vector<std::unique_ptr<DataSet>> open_data_sets;  // empty slots hold nullptr
  int data_set_capacity = 0;
  int n_open_data_sets = 0;
  int current_data_set = -1;

  // Hooks of the expression language; they stay off until it sets them. While condition_active
  // is set, a pass counts only the records for which evaluate_condition returns 1.
  bool condition_active = false;
  std::function<int(const unsigned char* record)> evaluate_condition;
  bool second_set_mode = false;
  std::string condition_text;
  std::string condition_display;  // the condition as the expression language shows it
  std::int32_t n_selected_units = 0;
};

DataSetsState& data_sets();
// Back to start-up: 50 empty slots, no current data set. Frees every open data set first.
void reset_data_sets();

// Takes the first empty slot (growing the list by 10 when every slot is counted in), puts a
// fresh DataSet there and makes it current. False when memory runs out.
bool new_data_set_slot();
// The data set in slot, or nullptr; current_data_set() is the one of current_data_set.
DataSet* data_set_at(int slot);
DataSet* current_data_set();
// Slot of the open data set named name (case ignored), or -1.
int find_data_set(const std::string& name);
// Slot of the k-th non-empty slot, or -1.
int slot_of_listed(int k);
// Frees the data set in slot with its scratch files; the caller adjusts n_open_data_sets.
void free_data_set(int slot);

// Makes the class arrays again, zero-filled. False (message 88 in message_buffer) on exhaustion.
bool alloc_class_arrays(Variable& variable);
// Makes the category code and label arrays again, empty.
bool alloc_category_arrays(Variable& variable);

// Comparison without regard to ASCII case (whatever the locale: codes and names compare alike
// everywhere).
bool same_text_nocase(std::string_view a, std::string_view b);

}  // namespace kolm
