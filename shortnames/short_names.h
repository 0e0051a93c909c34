#pragma once
// What the short-names window shows and what its OK gives back, apart from the widgets.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shortnames/nomina_call.h"

namespace kolm::nomina {

enum class TableKind { Plain, Count, Categories };

// The call's arguments, checked once.
struct Call {
  NominaParams* params = nullptr;
  const char* const* messages = nullptr;
  std::string help_path;
  int16_t help_kind = 0;
  int16_t* group_sizes = nullptr;
  char** column_names = nullptr;
  TableKind kind = TableKind::Plain;
  std::size_t name_limit = 12;  // bytes of text that fit a column_names buffer

  // Message n of the caller's table; empty when out of range or missing.
  std::string message(int n) const;
};

struct GridRow {
  std::string number;    // "%3d Act" / "%3d Sup"
  std::string variable;  // long name
  std::string category;  // category label (tables of categories)
  std::string name;      // the proposed short name, already cut
};

// The UTF-8 text cut to at most max_bytes bytes, never inside a character.
std::string cut_name(const std::string& text, std::size_t max_bytes);

// Fills call from the raw arguments; false when they are missing or do not describe
// n_cols_total columns.
bool prepare_call(Call& call, NominaParams* params, const int16_t* settings,
                  const char* const* messages, const char* help_path, int16_t help_kind,
                  const int16_t* command_state, int16_t* group_sizes, char** column_names);

// One row per column, in column order.
std::vector<GridRow> build_rows(const Call& call);

// The first long name, and the first category label, with the most characters.
std::string longest_long_name(const Call& call);
std::string longest_category(const Call& call);

// What the edited cells amount to.
struct Confirmation {
  std::vector<std::string> names;  // one per column, "*" removed and cut
  std::vector<int16_t> groups;     // tables of counts: sizes of the consecutive groups
  int16_t n_active_groups = 0;
  int16_t n_supp_groups = 0;
  bool marked = false;             // some name carried "*"
  bool spans = false;              // a group holds active and supplementary columns
};
Confirmation read_cells(const Call& call, const std::vector<std::string>& cells);

// Writes the confirmed names (a change of letter case alone keeps the caller's text) and, for
// tables of counts, the groups.
void write_back(const Call& call, const Confirmation& confirmation);

// The text with its first "%d" replaced by value; the caller's texts are never used as formats.
std::string with_number(const std::string& text, int value);

}  // namespace kolm::nomina
