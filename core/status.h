#pragma once
// Status values returned by the package's routines. A failing routine leaves its text in
// the run's diagnostics (core/diagnostics.h); many return the number of the message that describes the failure.

#include <cstdint>

namespace kolm {

using Status = std::int16_t;

constexpr Status STATUS_OK = 30000;
constexpr Status STATUS_FAIL = -100;
constexpr Status STATUS_BAD_NUMBER = -7777;
constexpr Status STATUS_NO_MEMORY = 88;
constexpr Status STATUS_EDITOR_MISSING = -104;

// Capacities of the diagnostics text and the pane's line.
constexpr int MESSAGE_BUFFER_SIZE = 8192;
constexpr int LINE_BUFFER_SIZE = 8192;
constexpr int MAX_FIELDS = 1000;

}  // namespace kolm
