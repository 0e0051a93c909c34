#pragma once
// The legend of the current data set for the editor's data view (formats/legend.h).

#include <string>

namespace kolm {

// Writes the legend of the data set in slot current_data_set. False, with message 62 and the
// path in message_buffer, when there is no current data set or the file cannot be written; the
// caller shows it.
bool write_legend_file(const std::string& legend_path);

}  // namespace kolm
