#pragma once
// Outputs never replace inputs: a report, a saved file or a result file that is the very file a
// run reads (the same device and inode, whatever path reaches it) is refused before anything is
// written.

#include <initializer_list>
#include <string>

namespace kolm {

// True, with message 62 for the output followed by the input's path in message_buffer, when output
// is the same file as one of the inputs; empty input paths are skipped.
bool output_over_input(const std::string& output, std::initializer_list<const std::string*> inputs);

}  // namespace kolm
