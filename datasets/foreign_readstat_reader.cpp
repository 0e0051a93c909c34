// Reading the files of other statistical programs through the ReadStat library: the only place
// (with its writer beside it) that includes its header.

#include <readstat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/foreign_file.h"
#include "datasets/input_file.h"
#include "datasets/report.h"

namespace kolm {
namespace {

constexpr int CANNOT_READ_MESSAGE = 947;   // path, program, reason
constexpr int ENCRYPTED_MESSAGE = 948;     // path
constexpr int VERSION_MESSAGE = 949;       // path, program
constexpr int NOT_STAT_FILE_MESSAGE = 950; // path

// Owns a parser for the length of one reading.
class Parser {
 public:
  Parser() : parser_(readstat_parser_init()) {}
  ~Parser() {
    if (parser_ != nullptr) readstat_parser_free(parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  readstat_parser_t* get() const { return parser_; }

 private:
  readstat_parser_t* parser_;
};

// Portable files name their own character set in a 256-byte table after a 200-byte heading.
// Writers fill the positions they do not use with a character they use elsewhere (PSPP writes
// "0" for unused positions and digits again for the superscript digits); read as it stands, a
// later position would take that character over, and the digits of the data would read as
// superscripts. The reader therefore sees, in place of such a repeated entry, a byte the table
// does not hold, so that each character keeps its first (standard) position.
class PortableInput {
 public:
  int open(const char* path) {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) find_repeats();
    return fd_;
  }
  int close() { return fd_ >= 0 ? ::close(fd_) : 0; }
  readstat_off_t seek(readstat_off_t offset, readstat_io_flags_t whence) {
    const int how = whence == READSTAT_SEEK_SET ? SEEK_SET : whence == READSTAT_SEEK_CUR ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, offset, how);
    if (at >= 0) position_ = at;
    return at;
  }
  ssize_t read(void* buffer, size_t bytes) {
    const ssize_t got = ::read(fd_, buffer, bytes);
    if (got <= 0) return got;
    auto* data = static_cast<unsigned char*>(buffer);
    for (const auto& [offset, byte] : patches_) {
      if (offset >= position_ && offset < position_ + got) data[offset - position_] = byte;
    }
    position_ += got;
    return got;
  }
  off_t position() const { return position_; }

 private:
  void find_repeats() {
    unsigned char head[1024];
    const ssize_t got = ::pread(fd_, head, sizeof head, 0);
    std::vector<off_t> offsets;  // the file offset of each character, line ends left out
    for (ssize_t i = 0; i < got; ++i) {
      if (head[i] != '\r' && head[i] != '\n') offsets.push_back(i);
    }
    if (offsets.size() < 456) return;
    bool in_table[256] = {};
    for (int i = 0; i < 256; ++i) in_table[head[offsets[200 + static_cast<size_t>(i)]]] = true;
    bool claimed[256] = {};
    int spare = 255;
    for (int i = 64; i < 256; ++i) {
      const off_t at = offsets[200 + static_cast<size_t>(i)];
      const unsigned char byte = head[at];
      if (!claimed[byte]) {
        claimed[byte] = true;
        continue;
      }
      while (spare > 0 && (in_table[spare] || spare == '\r' || spare == '\n')) --spare;
      if (spare == 0) return;
      patches_.emplace_back(at, static_cast<unsigned char>(spare--));
    }
  }

  int fd_ = -1;
  off_t position_ = 0;
  std::vector<std::pair<off_t, unsigned char>> patches_;
};

int portable_open(const char* path, void* io) { return static_cast<PortableInput*>(io)->open(path); }
int portable_close(void* io) { return static_cast<PortableInput*>(io)->close(); }
readstat_off_t portable_seek(readstat_off_t offset, readstat_io_flags_t whence, void* io) {
  return static_cast<PortableInput*>(io)->seek(offset, whence);
}
ssize_t portable_read(void* buffer, size_t bytes, void* io) { return static_cast<PortableInput*>(io)->read(buffer, bytes); }
readstat_error_t portable_update(long file_size, readstat_progress_handler progress, void* user, void* io) {
  if (progress == nullptr || file_size <= 0) return READSTAT_OK;
  const double done = static_cast<double>(static_cast<PortableInput*>(io)->position()) / static_cast<double>(file_size);
  return progress(done, user) == READSTAT_HANDLER_OK ? READSTAT_OK : READSTAT_ERROR_USER_ABORT;
}

readstat_error_t parse(readstat_parser_t* parser, ForeignFormat format, const std::string& path, void* context) {
  PortableInput portable;
  switch (format) {
    case ForeignFormat::Sav: return readstat_parse_sav(parser, path.c_str(), context);
    case ForeignFormat::Por:
      readstat_set_open_handler(parser, portable_open);
      readstat_set_close_handler(parser, portable_close);
      readstat_set_seek_handler(parser, portable_seek);
      readstat_set_read_handler(parser, portable_read);
      readstat_set_update_handler(parser, portable_update);
      readstat_set_io_ctx(parser, &portable);
      return readstat_parse_por(parser, path.c_str(), context);
    case ForeignFormat::Dta: return readstat_parse_dta(parser, path.c_str(), context);
    case ForeignFormat::Sas7bdat: return readstat_parse_sas7bdat(parser, path.c_str(), context);
    case ForeignFormat::Xport: return readstat_parse_xport(parser, path.c_str(), context);
    default: return READSTAT_ERROR_PARSE;
  }
}

// The text for a failed parse: the library's own reason, with what it said last when it said more.
std::string parse_failure(const std::string& path, ForeignFormat format, readstat_error_t status,
                          const std::string& said) {
  if (status == READSTAT_ERROR_OPEN) return format_message(message(61), path.c_str());
  if (status == READSTAT_ERROR_UNSUPPORTED_FILE_FORMAT_VERSION) {
    return format_message(message(VERSION_MESSAGE), path.c_str(), foreign_program_name(format));
  }
  std::string reason = readstat_error_message(status);
  if (!said.empty()) reason += " (" + said + ")";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  return format_message(message(CANNOT_READ_MESSAGE), path.c_str(), foreign_program_name(format), reason.c_str());
}

// The format of a file that is to be read; false with the reason when it is none we read.
bool readable_format(const std::string& path, ForeignFormat& format, std::string& error) {
  const InputOpen check = check_input_file(path);
  if (check != InputOpen::Opened) {
    error = input_open_message(path, check);
    return false;
  }
  format = foreign_format_of_file(path);
  if (format == ForeignFormat::EncryptedSav) {
    error = format_message(message(ENCRYPTED_MESSAGE), path.c_str());
    return false;
  }
  if (format == ForeignFormat::None) {
    error = format_message(message(NOT_STAT_FILE_MESSAGE), path.c_str());
    return false;
  }
  return true;
}

void keep_error(const char* text, void* context);

struct DescriptionContext {
  ForeignDescription* description;
  std::map<std::string, std::vector<ForeignLabel>> label_sets;  // by the set's name
  std::vector<std::string> set_of_variable;                     // label set name per variable
  std::string said;
  size_t set_name_room = 129;  // bytes the library holds for a label set's name (see set_name)
};

// A label set's name as the library hands it: Stata files hold it in a field of 9, 33 or (from
// format 118 on) 129 bytes that need not end in a zero byte, and the library passes the field as it is.
std::string set_name(const char* name, size_t room) { return name == nullptr ? std::string() : std::string(name, strnlen(name, room)); }

ForeignMeasure measure_of(readstat_measure_t measure) {
  switch (measure) {
    case READSTAT_MEASURE_NOMINAL: return ForeignMeasure::Nominal;
    case READSTAT_MEASURE_ORDINAL: return ForeignMeasure::Ordinal;
    case READSTAT_MEASURE_SCALE: return ForeignMeasure::Scale;
    default: return ForeignMeasure::Unknown;
  }
}

int on_metadata(readstat_metadata_t* metadata, void* context) {
  auto* c = static_cast<DescriptionContext*>(context);
  c->description->rows = readstat_get_row_count(metadata);
  if (c->description->format == ForeignFormat::Dta) {
    const int version = readstat_get_file_format_version(metadata);
    c->set_name_room = version >= 118 ? 129 : version >= 108 ? 33 : 9;
  }
  const char* label = readstat_get_file_label(metadata);
  if (label != nullptr) c->description->file_label = label;
  return READSTAT_HANDLER_OK;
}

int on_variable(int index, readstat_variable_t* variable, const char* labels, void* context) {
  auto* c = static_cast<DescriptionContext*>(context);
  try {
    auto& list = c->description->variables;
    if (index < 0 || static_cast<size_t>(index) != list.size()) return READSTAT_HANDLER_ABORT;
    ForeignVariable v;
    const char* name = readstat_variable_get_name(variable);
    const char* label = readstat_variable_get_label(variable);
    const char* format = readstat_variable_get_format(variable);
    v.name = name != nullptr ? name : "";
    v.label = label != nullptr ? label : "";
    v.format = format != nullptr ? format : "";
    const readstat_type_t type = readstat_variable_get_type(variable);
    v.is_string = readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_STRING;
    v.integer_storage = type == READSTAT_TYPE_INT8 || type == READSTAT_TYPE_INT16 || type == READSTAT_TYPE_INT32;
    v.storage_width = static_cast<int>(readstat_variable_get_storage_width(variable));
    v.measure = measure_of(readstat_variable_get_measure(variable));
    const int ranges = readstat_variable_get_missing_ranges_count(variable);
    for (int r = 0; r < ranges; ++r) {
      const readstat_value_t lo = readstat_variable_get_missing_range_lo(variable, r);
      const readstat_value_t hi = readstat_variable_get_missing_range_hi(variable, r);
      ForeignMissing m;
      if (readstat_value_type_class(lo) == READSTAT_TYPE_CLASS_STRING) {
        const char* text = readstat_string_value(lo);
        m.text = text != nullptr ? text : "";
      } else {
        m.lo = readstat_double_value(lo);
        m.hi = readstat_double_value(hi);
      }
      v.missing.push_back(std::move(m));
    }
    list.push_back(std::move(v));
    c->set_of_variable.push_back(set_name(labels, c->set_name_room));
  } catch (const std::bad_alloc&) {
    return READSTAT_HANDLER_ABORT;
  }
  return READSTAT_HANDLER_OK;
}

int on_weight(readstat_variable_t* variable, void* context) {
  static_cast<DescriptionContext*>(context)->description->weight = readstat_variable_get_index(variable);
  return READSTAT_HANDLER_OK;
}

int on_value_label(const char* set, readstat_value_t value, const char* label, void* context) {
  auto* c = static_cast<DescriptionContext*>(context);
  // Labels of Stata's and SAS's tagged missing values (.a ...) name no category.
  if (set == nullptr || label == nullptr || readstat_value_is_tagged_missing(value) ||
      readstat_value_is_system_missing(value)) {
    return READSTAT_HANDLER_OK;
  }
  try {
    ForeignLabel l;
    l.label = label;
    if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
      const char* text = readstat_string_value(value);
      l.text = text != nullptr ? text : "";
    } else {
      l.number = readstat_double_value(value);
    }
    c->label_sets[set_name(set, c->set_name_room)].push_back(std::move(l));
  } catch (const std::bad_alloc&) {
    return READSTAT_HANDLER_ABORT;
  }
  return READSTAT_HANDLER_OK;
}

void keep_error(const char* text, void* context) {
  if (text != nullptr) static_cast<DescriptionContext*>(context)->said = text;
}

struct ValuesContext {
  const ForeignDescription* description;
  ForeignValueSink* sink;
  std::string said;
  bool stopped = false;
};

// A declared missing text of a string variable, compared without the blanks that pad it.
bool declared_missing_text(const ForeignVariable& v, std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  for (const ForeignMissing& m : v.missing) {
    std::string_view declared = m.text;
    while (!declared.empty() && declared.back() == ' ') declared.remove_suffix(1);
    if (!m.text.empty() && declared == text) return true;
  }
  return false;
}

int on_value(int row, readstat_variable_t* variable, readstat_value_t value, void* context) {
  auto* c = static_cast<ValuesContext*>(context);
  const int index = readstat_variable_get_index(variable);
  const auto& variables = c->description->variables;
  if (index < 0 || static_cast<size_t>(index) >= variables.size()) return READSTAT_HANDLER_ABORT;
  ForeignValue out;
  if (readstat_value_type_class(value) == READSTAT_TYPE_CLASS_STRING) {
    const char* text = readstat_string_value(value);
    out.text = text != nullptr ? std::string_view(text) : std::string_view();
    const ForeignVariable& v = variables[static_cast<size_t>(index)];
    out.missing = !v.missing.empty() && declared_missing_text(v, out.text);
  } else {
    out.missing = readstat_value_is_missing(value, variable) != 0;
    // A declared missing value keeps its number (the invalid-value code our files declare).
    if (!readstat_value_is_system_missing(value) && !readstat_value_is_tagged_missing(value)) {
      out.number = readstat_double_value(value);
      out.missing = out.missing || std::isnan(out.number);
    } else {
      out.number = 0;
    }
  }
  if (!c->sink->value(row, index, out)) {
    c->stopped = true;
    return READSTAT_HANDLER_ABORT;
  }
  return READSTAT_HANDLER_OK;
}

// The library builds the variables it hands to the value handler only while it calls a variable
// handler: the values pass needs one, though it has nothing to learn there.
int on_variable_again(int, readstat_variable_t*, const char*, void*) { return READSTAT_HANDLER_OK; }

void keep_values_error(const char* text, void* context) {
  if (text != nullptr) static_cast<ValuesContext*>(context)->said = text;
}

}  // namespace

bool read_foreign_description(const std::string& path, ForeignDescription& description, std::string& error) {
  description = ForeignDescription();
  if (!readable_format(path, description.format, error)) return false;
  Parser parser;
  if (parser.get() == nullptr) {
    error = message(88);
    return false;
  }
  DescriptionContext context{&description, {}, {}, {}};
  readstat_set_metadata_handler(parser.get(), on_metadata);
  readstat_set_variable_handler(parser.get(), on_variable);
  readstat_set_fweight_handler(parser.get(), on_weight);
  readstat_set_value_label_handler(parser.get(), on_value_label);
  readstat_set_error_handler(parser.get(), keep_error);
  const readstat_error_t status = parse(parser.get(), description.format, path, &context);
  if (status != READSTAT_OK) {
    error = parse_failure(path, description.format, status, context.said);
    return false;
  }
  for (size_t i = 0; i < description.variables.size(); ++i) {
    const auto found = context.label_sets.find(context.set_of_variable[i]);
    if (found != context.label_sets.end()) description.variables[i].labels = found->second;
  }
  if (description.weight >= static_cast<int>(description.variables.size())) description.weight = -1;
  return true;
}

bool read_foreign_values(const std::string& path, const ForeignDescription& description, std::int64_t row_limit,
                         ForeignValueSink& sink, std::string& error) {
  ForeignFormat format = ForeignFormat::None;
  if (!readable_format(path, format, error)) return false;
  Parser parser;
  if (parser.get() == nullptr) {
    error = message(88);
    return false;
  }
  ValuesContext context{&description, &sink, {}, false};
  readstat_set_variable_handler(parser.get(), on_variable_again);
  readstat_set_value_handler(parser.get(), on_value);
  readstat_set_error_handler(parser.get(), keep_values_error);
  if (row_limit > 0) readstat_set_row_limit(parser.get(), static_cast<long>(row_limit));
  const readstat_error_t status = parse(parser.get(), format, path, &context);
  if (context.stopped) {
    error.clear();  // the sink has said why
    return false;
  }
  if (status != READSTAT_OK) {
    error = parse_failure(path, format, status, context.said);
    return false;
  }
  return true;
}

}  // namespace kolm
