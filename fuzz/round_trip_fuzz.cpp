// A data set made from the fuzzed bytes (names, labels, category codes, IDs and values of any
// bytes a line can hold: quotes, '#', commas, semicolons, tabs, blanks, UTF-8 and Latin-1; numbers
// plain, with decimals, in exponent form, beside the missing code, or not numbers at all) is
// written as a description and a comma-separated data file, loaded, saved in each delimiter and
// loaded again: every save must give back the same texts, values and statistics, or be refused
// because a value would come back as the missing code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/quoted_text.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "formats/cache_format.h"
#include "data_set_fuzz_support.h"

namespace {

using namespace kolm;

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned next() { return at_ < size_ ? data_[at_++] : 0u; }
  // Up to max bytes of any value a line can hold.
  std::string text(unsigned max) {
    std::string out;
    for (unsigned n = next() % (max + 1); n > 0; --n) {
      const char c = static_cast<char>(next());
      out.push_back(c == '\0' || c == '\n' || c == '\r' ? '#' : c);
    }
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const int MISSING_CODES[] = {-9999, -9, 0, 1, -1, 99};

std::string number_text(Bytes& in, int missing_code) {
  const int sign = in.next() % 2 == 0 ? 1 : -1;
  const unsigned a = in.next() * 256 + in.next();
  switch (in.next() % 7) {
    case 0: return "";
    case 1: return std::to_string(sign * static_cast<int>(a));
    case 2: return std::to_string(sign * static_cast<int>(a / 100)) + "." + std::to_string(a % 1000);
    case 3: return std::to_string(sign * static_cast<int>(a % 100)) + "." + std::to_string(in.next()) + "e" +
                   std::to_string(static_cast<int>(static_cast<int8_t>(in.next())) * 3);
    case 4: return std::to_string(missing_code) + (a % 3 == 0 ? "" : a % 3 == 1 ? ".01" : ".0");
    case 5: return in.text(6);
    default: return std::to_string(a % 10);
  }
}

struct Source {
  std::string param, data;
};

Source make_source(Bytes& in) {
  Source s;
  const int missing = MISSING_CODES[in.next() % 6];
  s.param = "MISSING_VALUE " + std::to_string(missing) + "\nFIELD_DELIMITER COMMA\n";
  const unsigned n_vars = 1 + in.next() % 6;
  std::vector<int> kinds;
  std::vector<std::vector<std::string>> codes;
  for (unsigned i = 0; i < n_vars; ++i) {
    const int kind = in.next() % 4;
    kinds.push_back(kind);
    s.param += "VARIABLE " + quote_text(in.text(20)) + " ";
    if (in.next() % 2 == 0) s.param += quote_text(in.text(12)) + " ";
    codes.emplace_back();
    if (kind == 0) s.param += "QUANTITATIVE\n";
    if (kind == 1) s.param += "COUNT\n";
    if (kind == 3) s.param += "ID\n";
    if (kind != 2) continue;
    const unsigned n = 1 + in.next() % 4;
    s.param += "CATEGORIAL " + std::to_string(n) + "\n";
    for (unsigned c = 0; c < n; ++c) {
      std::string code = in.text(5);
      bool taken = code.empty();
      for (const std::string& other : codes.back()) taken = taken || same_text_nocase(other, code);
      if (taken) code = std::to_string(c) + "c";
      codes.back().push_back(code);
      s.param += "VAL " + quote_if_needed(code, ' ') + " " + quote_text(in.text(20)) + "\n";
    }
  }
  const unsigned n_units = 1 + in.next() % 8;
  for (unsigned u = 0; u < n_units; ++u) {
    for (unsigned i = 0; i < n_vars; ++i) {
      std::string text;
      if (kinds[i] <= 1) {
        text = number_text(in, missing);
      } else if (kinds[i] == 2) {
        const unsigned pick = in.next();
        text = pick % 4 == 3 ? in.text(5) : pick % 8 == 2 ? std::string() : codes[i][pick % codes[i].size()];
      } else {
        text = in.text(12);
      }
      if (i > 0) s.data += ',';
      s.data += quote_if_needed(text, ',');
    }
    s.data += '\n';
  }
  return s;
}

// Every value of a data set as text: IDs as stored, categories by number, numbers to the bit,
// missing and invalid values alike (a save writes both as the missing code).
std::vector<std::string> values_of(const DataSet& set) {
  std::vector<std::string> values;
  CacheReader reader;
  if (!reader.open(cache_path(set), set.record_size)) std::abort();
  const Settings& s = shell().settings;
  for (std::int32_t r = 0; r < set.n_units; ++r) {
    const unsigned char* record = reader.next();
    if (record == nullptr) std::abort();
    for (size_t i = 0; i < set.vars.size(); ++i) {
      const Variable& v = set.vars[i];
      const char* at = reinterpret_cast<const char*>(record + set.value_offsets[i]);
      if (v.kind == ID) {
        values.emplace_back(at, strnlen(at, static_cast<size_t>(v.width) + 1));
        continue;
      }
      const double x = record_value(set, record, static_cast<int>(i));
      values.push_back(x == s.missing_value_code || x == s.invalid_value_code ? "missing" : format_text("%a", x));
    }
  }
  return values;
}

void check_same(const DataSet& a, const DataSet& b) {
  if (a.vars.size() != b.vars.size() || a.n_units != b.n_units) std::abort();
  for (size_t i = 0; i < a.vars.size(); ++i) {
    const Variable& x = a.vars[i];
    const Variable& y = b.vars[i];
    if (x.long_name != y.long_name || x.short_name != y.short_name || x.kind != y.kind) std::abort();
    if (x.category_codes != y.category_codes || x.category_labels != y.category_labels) std::abort();
    if (x.n_valid != y.n_valid || x.n_missing + x.n_invalid != y.n_missing + y.n_invalid) std::abort();
    if (!x.is_numeric() || x.n_valid == 0) continue;
    if (x.decimals != y.decimals || x.min != y.min || x.max != y.max || x.mean != y.mean || x.stdev != y.stdev) {
      std::abort();
    }
  }
  if (values_of(a) != values_of(b)) std::abort();
}

bool refused_for_missing_code() {
  const std::string& text = diagnostics().text();
  for (int number : {897, 898}) {
    const std::string head = std::string(message(number)).substr(0, 9);  // "Variable "
    if (text.compare(0, head.size(), head) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::set_up_engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const Source source = make_source(in);
  reset_data_sets();
  const std::string param = fuzz::write_input("source.TXT", reinterpret_cast<const uint8_t*>(source.param.data()),
                                              source.param.size());
  const std::string text = fuzz::write_input("source.csv", reinterpret_cast<const uint8_t*>(source.data.data()),
                                             source.data.size());
  if (!new_data_set_slot()) return 0;
  const int slot = data_sets().current_data_set;
  // What the quoting rule writes, the reader takes: the made description always loads.
  if (load_data_set(*data_set_at(slot), LoadRequest{text, param, "S"}).outcome != LoadOutcome::Loaded) std::abort();
  ++data_sets().n_open_data_sets;
  int copy = 0;
  for (int delimiter : {' ', ',', ';'}) {
    SaveRequest request;
    request.slot = slot;
    request.output_path = shell().scratch_dir + "copy.dat";
    request.delimiter = delimiter;
    request.headings = delimiter == ',';
    request.quote_ids = delimiter == ';';
    if (save_data_set(request) != STATUS_OK) {
      if (!refused_for_missing_code()) std::abort();
      continue;
    }
    if (!new_data_set_slot()) break;
    DataSet& back = *current_data_set();
    const LoadResult result =
        load_data_set(back, LoadRequest{request.output_path, parameter_path_for(request.output_path), std::to_string(++copy) + "C"});
    if (result.outcome != LoadOutcome::Loaded) std::abort();
    ++data_sets().n_open_data_sets;
    check_same(*data_set_at(slot), back);
  }
  reset_data_sets();
  return 0;
}
