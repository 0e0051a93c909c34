// Recognising the files of other statistical programs by their first bytes.

#include <cstdio>
#include <cstring>
#include <string_view>

#include "datasets/foreign_file.h"
#include "datasets/input_file.h"

namespace kolm {
namespace {

constexpr size_t HEAD_BYTES = 1024;  // a portable file's signature follows its 200-byte heading and 256-byte character table

bool starts_with(const unsigned char* head, size_t size, std::string_view text) {
  return size >= text.size() && std::memcmp(head, text.data(), text.size()) == 0;
}

// The 32 bytes that open every SAS data set.
constexpr unsigned char SAS7BDAT_MAGIC[32] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0xc2, 0xea, 0x81, 0x60, 0xb3, 0x14, 0x11, 0xcf, 0xbd, 0x92,
                                              0x08, 0x00, 0x09, 0xc7, 0x31, 0x8c, 0x18, 0x1f, 0x10, 0x11};

// Stata before version 117: a release byte, the byte order (1 or 2), the file type 1 and a zero.
bool old_stata_header(const unsigned char* head, size_t size) {
  if (size < 4) return false;
  const unsigned release = head[0];
  const bool known = release == 104 || release == 105 || release == 108 || release == 110 || release == 111 ||
                     (release >= 112 && release <= 115);
  return known && (head[1] == 1 || head[1] == 2) && head[2] == 1 && head[3] == 0;
}

// The portable file's signature "SPSSPORT", in its own character set: the 256-byte table that
// follows the 200-byte heading gives each character's code, so the signature is looked up
// through it. Lines may be broken every 80 characters, so the line ends are dropped first.
bool portable_signature(const unsigned char* head, size_t size) {
  unsigned char bytes[HEAD_BYTES];
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) {
    if (head[i] != '\r' && head[i] != '\n') bytes[n++] = head[i];
  }
  if (n < 456 + 8) return false;
  const unsigned char* table = bytes + 200;
  // Positions in the table of the letters of "SPSSPORT" (the table follows a fixed order of
  // characters: digits at 64, capital letters at 74).
  const char* signature = "SPSSPORT";
  // A text file padded with blanks would match a table of blanks: a real table gives the five
  // letters of the signature five different codes.
  const char* letters = "SPORT";
  for (int a = 0; a < 5; ++a) {
    for (int b = a + 1; b < 5; ++b) {
      if (table[74 + (letters[a] - 'A')] == table[74 + (letters[b] - 'A')]) return false;
    }
  }
  for (int k = 0; k < 8; ++k) {
    const unsigned char expected = table[74 + (signature[k] - 'A')];
    if (bytes[456 + static_cast<size_t>(k)] != expected) return false;
  }
  return true;
}

}  // namespace

ForeignFormat foreign_format_of(const unsigned char* head, size_t size) {
  if (starts_with(head, size, "$FL2") || starts_with(head, size, "$FL3")) return ForeignFormat::Sav;
  if (starts_with(head, size, "ENCRYPTEDSAV") || starts_with(head, size, "ENCRYPTEDZSAV")) {
    return ForeignFormat::EncryptedSav;
  }
  if (starts_with(head, size, "<stata_dta>")) return ForeignFormat::Dta;
  if (old_stata_header(head, size)) return ForeignFormat::Dta;
  if (size >= sizeof SAS7BDAT_MAGIC && std::memcmp(head, SAS7BDAT_MAGIC, sizeof SAS7BDAT_MAGIC) == 0) {
    return ForeignFormat::Sas7bdat;
  }
  if (starts_with(head, size, "HEADER RECORD*******LIBRARY HEADER RECORD!!!!!!!") ||
      starts_with(head, size, "HEADER RECORD*******LIBV8   HEADER RECORD!!!!!!!")) {
    return ForeignFormat::Xport;
  }
  if (portable_signature(head, size)) return ForeignFormat::Por;
  return ForeignFormat::None;
}

ForeignFormat foreign_format_of_file(const std::string& path) {
  InputOpen opened = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, opened);
  if (file == nullptr) return ForeignFormat::None;
  unsigned char head[HEAD_BYTES];
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return foreign_format_of(head, got);
}

const char* foreign_program_name(ForeignFormat format) {
  switch (format) {
    case ForeignFormat::Sav:
    case ForeignFormat::Por:
    case ForeignFormat::EncryptedSav: return "SPSS";
    case ForeignFormat::Dta: return "Stata";
    case ForeignFormat::Sas7bdat:
    case ForeignFormat::Xport: return "SAS";
    default: return "";
  }
}

}  // namespace kolm
