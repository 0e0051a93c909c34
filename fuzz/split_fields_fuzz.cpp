// Feeds arbitrary lines to both tokenizers with every kind of delimiter and checks that each field
// lies inside the line and that the count never passes the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/shell_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int delimiters[] = {' ', ',', ';', '\t', '"', '#', kolm::NO_DELIMITER};
  int delimiter = delimiters[data[0] % 7];
  int max_fields = 1 + data[1] % 40;
  if (data[1] & 0x80) max_fields = 5000;
  std::string line(reinterpret_cast<const char*>(data + 2), size - 2);

  std::string work = line;
  std::vector<std::string_view> views;
  int status = 0;
  int n = kolm::split_fields_inplace(work.data(), work.size(), max_fields, delimiter, status, views);
  if (n < 0 || n > kolm::MAX_FIELDS || n != static_cast<int>(views.size())) std::abort();
  for (std::string_view v : views) {
    if (v.data() < work.data() || v.data() + v.size() > work.data() + work.size()) std::abort();
  }
  std::vector<std::string> fields;
  int n2 = kolm::split_fields_keep_quotes(line, max_fields, delimiter, status, data[1] & 1, fields);
  if (n2 < -1 || n2 > kolm::MAX_FIELDS) std::abort();
  std::string number = line.substr(0, 60);
  kolm::check_number(number, data[0] & 1, 0, data[0] & 2 ? 100 : 0);
  return 0;
}
