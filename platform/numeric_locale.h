#pragma once
// Numbers in files, conditions, reports and messages are written and read with '.' whatever the
// user's locale. Qt sets the process locale from the environment when its application object is
// made (a decimal-comma locale would turn 38.60 into "38,60" in printf and read "1.9" as 1), so
// every program calls this first in main and again right after making that object. Texts for
// the user's eyes in widgets may still follow the locale through QLocale.

namespace kolm {

// Puts LC_NUMERIC back to "C"; the other categories (the character set above all) stay.
void keep_c_numbers();

}  // namespace kolm
