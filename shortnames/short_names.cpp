/*
 * Turns the raw arguments of one call into a checked Call, proposes a short name for each table
 * column, and carries the edited names back to the caller. prepare_call has to succeed first,
 * because the later functions use the stored pointers without testing them again.
 * for_each_variable fixes the column order, and rows, cells, names and buffers all follow it, so
 * index k means the same column throughout. read_cells only computes a Confirmation, which lets
 * the window ask its questions before write_back stores the result.
 */
#include "shortnames/short_names.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kolm::nomina {
namespace {

bool is_active(const NominaVariable& v) { return v.role == NOMINA_ROLE_ACTIVE; }
bool is_supplementary(const NominaVariable& v) { return v.role == NOMINA_ROLE_SUPPLEMENTARY; }

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// Columns of one variable in this table.
int columns_of(const NominaVariable& v, TableKind kind) {
  // A variable with 3 classes takes 3 columns in a table of categories and 1 column in the other
  // kinds.
  return kind == TableKind::Categories ? v.n_classes : 1;
}

std::size_t character_count(const std::string& text) {
  // Counts the UTF-16 units of the decoded text, so a two-byte accented letter counts once rather
  // than twice.
  return static_cast<std::size_t>(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size());
}

// Active variables first, then supplementary ones, each in data-set order.
template <typename Fn>
void for_each_variable(const Call& call, Fn fn) {
  const NominaDataSet& ds = *call.params->data_set;
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < ds.n_vars; ++i) {
      const NominaVariable& v = ds.vars[i];
      // A variable with neither role matches in neither pass and takes no column.
      if (pass == 0 ? is_active(v) : is_supplementary(v)) fn(v, pass == 0);
    }
  }
}

bool columns_match(const Call& call) {
  const NominaParams& p = *call.params;
  int active_vars = 0, supp_vars = 0, active_cols = 0, supp_cols = 0;
  bool labels_ok = true;
  for_each_variable(call, [&](const NominaVariable& v, bool active) {
    const int cols = columns_of(v, call.kind);
    // build_rows indexes category_labels up to n_classes, so classes need the array; a single null
    // label in it is accepted and read as empty text.
    if (cols < 0 || (call.kind == TableKind::Categories && cols > 0 && v.category_labels == nullptr))
      labels_ok = false;
    (active ? active_vars : supp_vars) += 1;
    (active ? active_cols : supp_cols) += cols;
  });
  // The declared counts must agree with the variables: build_rows makes one row per column found
  // here, while prepare_call checked column_names for n_cols_total entries. Active variables of 3
  // and 2 classes with a supplementary one of 4 need 5, 4 and 9 columns.
  return labels_ok && active_vars == p.n_active_vars && supp_vars == p.n_supp_vars &&
         active_cols == p.n_active_cols && supp_cols == p.n_supp_cols &&
         p.n_cols_total == p.n_active_cols + p.n_supp_cols;
}

}  // namespace

std::string Call::message(int n) const {
  if (n < 0 || n >= NOMINA_MESSAGE_COUNT || messages[n] == nullptr) return {};
  return messages[n];
}

std::string cut_name(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[end] is the first byte left out. Cutting the 4 bytes of "abé" to 3 finds a continuation
  // byte at 3, steps back to 2 and returns "ab".
  std::size_t end = max_bytes;
  // Step back over continuation bytes so that a multi-byte character is kept whole or dropped.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool prepare_call(Call& call, NominaParams* params, const int16_t* settings,
                  const char* const* messages, const char* help_path, int16_t help_kind,
                  const int16_t* command_state, int16_t* group_sizes, char** column_names) {
  if (params == nullptr || params->data_set == nullptr || settings == nullptr ||
      messages == nullptr || command_state == nullptr || group_sizes == nullptr ||
      column_names == nullptr || params->n_cols_total < 0 ||
      (params->data_set->n_vars > 0 && params->data_set->vars == nullptr))
    return false;
  const int16_t buffer_size = settings[NOMINA_SETTINGS_SHORT_NAME_SIZE];
  if (buffer_size < 1) return false;
  call.params = params;
  call.messages = messages;
  call.help_path = text_or_empty(help_path);
  call.help_kind = help_kind;
  call.group_sizes = group_sizes;
  call.column_names = column_names;
  // One byte is reserved for the terminator: a buffer of 9 allows 8 bytes, one of 20 still only
  // 12. The test above keeps the subtraction from going below zero.
  call.name_limit = std::min<std::size_t>(12, static_cast<std::size_t>(buffer_size - 1));
  const bool correspondences = *command_state == NOMINA_COMMAND_CORRESPONDENCES;
  call.kind = TableKind::Plain;
  // ca_mode counts only under the correspondences command; otherwise the table stays Plain
  // whatever it holds.
  if (correspondences && params->ca_mode == NOMINA_CA_MODE_CATEGORIAL) call.kind = TableKind::Categories;
  if (correspondences && params->ca_mode == NOMINA_CA_MODE_COUNT) call.kind = TableKind::Count;
  for (int i = 0; i < params->n_cols_total; ++i)
    if (column_names[i] == nullptr) return false;
  return columns_match(call);
}

std::vector<GridRow> build_rows(const Call& call) {
  std::vector<GridRow> rows;
  int n = 0;
  for_each_variable(call, [&](const NominaVariable& v, bool active) {
    char number[32];
    // The counter runs over variables, not columns, so all category rows of one variable carry the
    // same number.
    std::snprintf(number, sizeof number, "%3d ", ++n);
    const std::string role = number + call.message(active ? 931 : 932);
    const std::string long_name = text_or_empty(v.long_name);
    if (call.kind == TableKind::Categories) {
      for (int c = 0; c < v.n_classes; ++c) {
        const std::string label = text_or_empty(v.category_labels[c]);
        rows.push_back({role, long_name, label, cut_name(label, call.name_limit)});
      }
    } else {
      const std::string short_name = text_or_empty(v.short_name);
      rows.push_back({role, long_name, {}, cut_name(short_name.empty() ? long_name : short_name, call.name_limit)});
    }
  });
  return rows;
}

std::string longest_long_name(const Call& call) {
  std::string longest;
  std::size_t most = 0;
  for_each_variable(call, [&](const NominaVariable& v, bool) {
    const std::string name = text_or_empty(v.long_name);
    if (longest.empty() || character_count(name) > most) {
      most = character_count(name);
      longest = name;
    }
  });
  return longest;
}

std::string longest_category(const Call& call) {
  std::string longest;
  std::size_t most = 0;
  for_each_variable(call, [&](const NominaVariable& v, bool) {
    // columns_match lets a null array pass when a variable has no classes or the table is not one
    // of categories.
    if (v.category_labels == nullptr) return;
    for (int c = 0; c < v.n_classes; ++c) {
      const std::string label = text_or_empty(v.category_labels[c]);
      if (character_count(label) > most) {
        most = character_count(label);
        longest = label;
      }
    }
  });
  return longest;
}

Confirmation read_cells(const Call& call, const std::vector<std::string>& cells) {
  Confirmation out;
  const int total = call.params->n_cols_total;
  int covered = 0;
  for (int k = 0; k < total; ++k) {
    // The loop follows the table's columns, so a missing cell gives an empty name and names still
    // has one entry per column.
    std::string text = static_cast<std::size_t>(k) < cells.size() ? cells[static_cast<std::size_t>(k)] : "";
    if (!text.empty() && text[0] == '*') {
      // The star goes before the cut, so it uses up none of the name's bytes. Only one leading
      // star is removed.
      text.erase(0, 1);
      out.marked = true;
      if (call.kind == TableKind::Count) {  // the marked column ends a group
        // With 5 columns and stars on k = 1 and k = 3, the sizes are 2 and 2, and the last column
        // is left for the step after the loop.
        out.groups.push_back(static_cast<int16_t>(k + 1 - covered));
        covered = k + 1;
      }
    }
    out.names.push_back(cut_name(text, call.name_limit));
  }
  if (call.kind != TableKind::Count) return out;
  if (covered < total) out.groups.push_back(static_cast<int16_t>(total - covered));

  const int active_cols = call.params->n_active_cols;
  // Takes groups until the active columns are covered. With 3 active columns of 5, groups of 3 and
  // 2 split into one active and one supplementary; groups of 2 and 3 reach 5, so spans is set and
  // both count as active.
  int reached = 0;
  std::size_t g = 0;
  while (reached < active_cols && g < out.groups.size()) reached += out.groups[g++];
  out.spans = reached > active_cols;
  out.n_active_groups = static_cast<int16_t>(g);
  out.n_supp_groups = static_cast<int16_t>(out.groups.size() - g);
  return out;
}

void write_back(const Call& call, const Confirmation& confirmation) {
  for (std::size_t k = 0; k < confirmation.names.size(); ++k) {
    char* buffer = call.column_names[k];
    const std::string& name = confirmation.names[k];
    // FormCreate has already stored the proposal in this buffer, so the comparison is with the
    // name first offered: "sex" typed over "SEX" leaves "SEX".
    const QString now = QString::fromUtf8(buffer);
    if (now.compare(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), Qt::CaseInsensitive) == 0)
      continue;
    std::memcpy(buffer, name.data(), name.size());  // name.size() <= name_limit < buffer size
    buffer[name.size()] = '\0';
  }
  if (call.kind != TableKind::Count) return;
  // Each group holds at least one column, so group_sizes may need room for as many as n_cols_total
  // entries.
  std::copy(confirmation.groups.begin(), confirmation.groups.end(), call.group_sizes);
  call.params->n_active_groups = confirmation.n_active_groups;
  call.params->n_supp_groups = confirmation.n_supp_groups;
}

std::string with_number(const std::string& text, int value) {
  // With 4, "first %d columns" becomes "first 4 columns"; a text without the mark comes back
  // unchanged.
  const std::size_t at = text.find("%d");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(value) + text.substr(at + 2);
}

}  // namespace kolm::nomina
