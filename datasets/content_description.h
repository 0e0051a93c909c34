#pragma once
// Data files that need no parameter file: statistical files, which carry their own description,
// and delimited text files with a heading line, whose description is inferred from their values.
// One entry point describes either, so the loader, the load dialog's preview and kolmbatch agree.

#include <cstdio>
#include <string>

#include "datasets/data_set.h"
#include "datasets/headed_text_description.h"

namespace kolm {

enum class ContentKind { None, Statistical, HeadedText };

// What path holds, decided by its content: the first bytes of a statistical file, or a heading
// line of a delimited file.
ContentKind content_kind(const std::string& path);

// A data file's description made from its content.
struct ContentDescription {
  DataSet set;               // data_path and the description; no name, no cache
  ContentKind kind = ContentKind::None;
  HeadedTextSample sample;   // HeadedText: what the values allow, and the measures of the pass
};

// Describes path. STATUS_OK, or STATUS_FAIL with the reason reported (a file that is not a
// statistical file is told why it is not a headed text). progress may stop the pass over a
// headed text.
int describe_data_file(const std::string& path, ContentDescription& description, Progress* progress = nullptr);

// The description as the parameter file that reads back to it: the parameter writer's text with
// the statements of files written by other programs (tab delimiter, decimal comma, missing texts,
// labels in the data) and a comment naming the data file.
void write_description_text(const DataSet& set, std::FILE* out);
// The same into path, replacing it only once whole. False when it cannot be written (message 62,
// reported).
bool write_description_file(const DataSet& set, const std::string& path);

}  // namespace kolm
