/*
 * Sets the number format for the whole process, not one thread.
 */
#include "platform/numeric_locale.h"

#include <clocale>

namespace kolm {

void keep_c_numbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace kolm
