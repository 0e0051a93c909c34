// Writing SPSS and Stata files through the ReadStat library.

#include <readstat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/foreign_file.h"

namespace kolm {
namespace {

// The library hands every block of output here, with the FILE pointer given to the begin-writing
// call as context. A short write returns -1, which the library turns into a failed status; out is
// neither flushed nor closed in this code, so both stay with the caller.
ssize_t write_bytes(const void* data, size_t length, void* context) {
  auto* out = static_cast<std::FILE*>(context);
  return std::fwrite(data, 1, length, out) == length ? static_cast<ssize_t>(length) : -1;
}

// Owns the library's writer, so that every early return of write_foreign_file frees it. The
// variables and label sets created through it belong to it and must not be used after it is gone.
class Writer {
 public:
  Writer() : writer_(readstat_writer_init()) {}
  ~Writer() {
    if (writer_ != nullptr) readstat_writer_free(writer_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  readstat_writer_t* get() const { return writer_; }

 private:
  readstat_writer_t* writer_;
};

readstat_measure_t measure_of(ForeignMeasure m) {
  switch (m) {
    case ForeignMeasure::Nominal: return READSTAT_MEASURE_NOMINAL;
    case ForeignMeasure::Ordinal: return READSTAT_MEASURE_ORDINAL;
    case ForeignMeasure::Scale: return READSTAT_MEASURE_SCALE;
    default: return READSTAT_MEASURE_UNKNOWN;
  }
}

// The doubled percent sign gives a literal one. Width 8 with 2 decimals becomes "%8.2f" for Stata
// and "F8.2" for SPSS; a string of width 10 becomes "%10s" or "A10".
std::string print_format(const ForeignOutDescription& d, const ForeignOutVariable& v) {
  if (v.is_string) return d.format == ForeignOutput::Dta ? format_text("%%%ds", v.width) : format_text("A%d", v.width);
  if (d.format == ForeignOutput::Dta) return format_text("%%%d.%df", v.width, v.decimals);
  return format_text("F%d.%d", v.width, v.decimals);
}

}  // namespace

// Works in a fixed order: settings, variables, begin, validation, rows, end. From the begin call
// on, status holds the first failure and each later step runs only while it is READSTAT_OK.
bool write_foreign_file(std::FILE* out, const ForeignOutDescription& d, ForeignRowSource& rows, std::string& error) {
  Writer writer;
  readstat_writer_t* w = writer.get();
  if (w == nullptr) {
    error = message(88);
    return false;
  }
  const bool stata = d.format == ForeignOutput::Dta;
  readstat_set_data_writer(w, write_bytes);
  if (!d.file_label.empty()) readstat_writer_set_file_label(w, d.file_label.c_str());
  if (stata) readstat_writer_set_file_format_version(w, 118);
  if (d.format == ForeignOutput::Zsav) readstat_writer_set_compression(w, READSTAT_COMPRESS_BINARY);
  if (d.format == ForeignOutput::Sav) readstat_writer_set_compression(w, READSTAT_COMPRESS_ROWS);
  std::vector<readstat_variable_t*> variables;
  variables.reserve(d.variables.size());
  for (size_t i = 0; i < d.variables.size(); ++i) {
    const ForeignOutVariable& v = d.variables[i];
    readstat_label_set_t* labels = nullptr;
    if (!v.labels.empty()) {
      // Stata sets take the variable's name; SPSS sets are numbered by position, so the fourth
      // variable's set is "labels3" and no two collide.
      const std::string set_name = stata ? v.name : format_text("labels%d", static_cast<int>(i));
      const readstat_type_t type = v.is_string ? READSTAT_TYPE_STRING : (stata ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE);
      labels = readstat_add_label_set(w, type, set_name.c_str());
      for (const ForeignLabel& l : v.labels) {
        if (v.is_string) readstat_label_string_value(labels, l.text.c_str(), l.label.c_str());
        else if (stata) readstat_label_int32_value(labels, static_cast<std::int32_t>(l.number), l.label.c_str());
        else readstat_label_double_value(labels, l.number, l.label.c_str());
      }
    }
    // Must make the same choice as the label set above and the insert calls below: the library
    // refuses a value whose type differs from its variable's. Stata attaches value labels to whole
    // numbers, hence INT32 for labelled numbers.
    const readstat_type_t type = v.is_string ? READSTAT_TYPE_STRING
                                 : (stata && !v.labels.empty()) ? READSTAT_TYPE_INT32
                                                                : READSTAT_TYPE_DOUBLE;
    readstat_variable_t* variable =
        readstat_add_variable(w, v.name.c_str(), type, v.is_string ? static_cast<size_t>(v.width) : 0);
    if (!v.label.empty()) readstat_variable_set_label(variable, v.label.c_str());
    readstat_variable_set_format(variable, print_format(d, v).c_str());
    readstat_variable_set_measure(variable, measure_of(v.measure));
    readstat_variable_set_display_width(variable, v.width);
    readstat_variable_set_alignment(variable, v.is_string ? READSTAT_ALIGNMENT_LEFT : READSTAT_ALIGNMENT_RIGHT);
    if (labels != nullptr) readstat_variable_set_label_set(variable, labels);
    // Makes the invalid code count as missing in SPSS, so the rows below can store it as an
    // ordinary number.
    if (v.invalid_declared && !stata && !v.is_string) readstat_variable_add_missing_double_value(variable, v.invalid_code);
    variables.push_back(variable);
  }
  if (!stata && d.weight >= 0 && static_cast<size_t>(d.weight) < variables.size()) {
    readstat_writer_set_fweight_variable(w, variables[static_cast<size_t>(d.weight)]);
  }
  // The number of cases is fixed here, before any row is written, so the source has to deliver
  // exactly d.rows of them.
  readstat_error_t status = stata ? readstat_begin_writing_dta(w, out, static_cast<long>(d.rows))
                                  : readstat_begin_writing_sav(w, out, static_cast<long>(d.rows));
  // Validation follows the begin call because that call installs the rules of the chosen format.
  if (status == READSTAT_OK) status = readstat_validate_metadata(w);
  for (size_t i = 0; status == READSTAT_OK && i < variables.size(); ++i) {
    status = readstat_validate_variable(w, variables[i]);
  }
  // One buffer serves all rows: an entry the source leaves untouched keeps the previous case's
  // value, and the source must not shrink the vector.
  std::vector<ForeignOutValue> values(d.variables.size());
  std::string text;
  for (std::int64_t r = 0; status == READSTAT_OK && r < d.rows; ++r) {
    // Running out early is a failure too: with d.rows at 100 and 60 cases delivered, the result is
    // false and out holds an incomplete file.
    if (!rows.next_row(values)) {
      error.clear();  // the source has said why
      return false;
    }
    status = readstat_begin_row(w);
    for (size_t i = 0; status == READSTAT_OK && i < variables.size(); ++i) {
      const ForeignOutVariable& v = d.variables[i];
      const ForeignOutValue& value = values[i];
      readstat_variable_t* variable = variables[i];
      if (v.is_string) {
        // The view need not end in a zero byte, which the library expects, so the text is copied.
        // Strings have no missing value here: any other kind is written as empty text.
        text.assign(value.kind == ForeignOutValue::Text ? value.text : std::string_view());
        status = readstat_insert_string_value(w, variable, text.c_str());
      } else if (value.kind == ForeignOutValue::Number) {
        status = stata && !v.labels.empty()
                     ? readstat_insert_int32_value(w, variable, static_cast<std::int32_t>(value.number))
                     : readstat_insert_double_value(w, variable, value.number);
      } else if (value.kind == ForeignOutValue::Invalid && stata) {
        status = readstat_insert_tagged_missing_value(w, variable, 'a');
      } else if (value.kind == ForeignOutValue::Invalid && v.invalid_declared) {
        // With a declared code of 99, an invalid value is stored as 99. Without a declaration it
        // falls through to system-missing, as Missing does.
        status = readstat_insert_double_value(w, variable, v.invalid_code);
      } else {
        status = readstat_insert_missing_value(w, variable);
      }
    }
    if (status == READSTAT_OK) status = readstat_end_row(w);
  }
  if (status == READSTAT_OK) status = readstat_end_writing(w);
  if (status != READSTAT_OK) {
    error = readstat_error_message(status);
    return false;
  }
  return true;
}

}  // namespace kolm
