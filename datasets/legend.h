#pragma once
// The legend that the editor reads next to a data view: the variables of the current data set
// with their kinds, and the codes and labels of the categorial ones.

#include <string>

namespace kolm {

// Writes the legend of the data set in slot current_data_set. False, with message 62 and the
// path in message_buffer, when there is no current data set or the file cannot be written; the
// caller shows it.
bool write_legend_file(const std::string& legend_path);

}  // namespace kolm
