#pragma once
// The one reader of the settings file KOLMEN.INI, shared by the main program and kolmbatch, so that
// both accept and refuse the same files and run with the same settings.

#include <cstdio>
#include <string>

#include "core/shell_state.h"
#include "core/status.h"

namespace kolm {

constexpr int MISSING_TEXT_LIMIT = 11;  // longest missing-value code the settings keep

struct SettingsReading {
  Status status = STATUS_OK;  // STATUS_FAIL when a line or a value is faulty or a key is missing
  std::string errors;         // the texts of every fault, joined as the start-up box shows them
};

// Reads every setting line of file into settings (missing-value codes derived), checks the values
// and that the language and a value code are given. Never shows anything.
SettingsReading parse_settings(std::FILE* file, Settings& settings);

// A double cut to a 32-bit integer the way a C cast would, but clamped so that a huge code can
// never make the conversion undefined.
int truncate_to_int(double value);

// Sets missing_value_code and missing_value_int from missing_text.
void derive_missing_codes(Settings& settings);

// Whether a missing code and an invalid code would be one value in the cache: as reals
// (QUANTITATIVE) or cut to whole numbers (COUNT, CATEGORIAL). Then "= INVALID" would select the
// missing cases, so such a pair is refused.
bool codes_coincide(double missing_code, double invalid_code);

}  // namespace kolm
