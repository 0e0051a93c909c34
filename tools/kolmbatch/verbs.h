#pragma once
// The verbs of the batch front. Each takes the arguments after its name and returns the exit
// status: 0 on success, 1 on failure (the reason printed on standard error).

#include <cstdio>
#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"
#include "datasets/load_data_set.h"

namespace kolm::batch {

using Arguments = std::vector<std::string>;

// progress is null unless --progress was given.
int run_stats(const Arguments& arguments, Progress* progress);
int run_pca(const Arguments& arguments, Progress* progress);
int run_ca(const Arguments& arguments, Progress* progress);
int run_save(const Arguments& arguments, Progress* progress);
int run_project(const Arguments& arguments, Progress* progress);

// The heading line and one line of statistics per variable, as stats prints them.
void print_statistics(const std::vector<Variable>& vars);
// message 140 and the error listing on standard error: a load found faulty values.
void show_data_errors(const DataSet& data_set);
// The notices of a load from a statistical file, one line each on standard error.
void show_load_notices(const LoadResult& result);
// Prints message_buffer on standard error; returns 1.
int buffer_failure();
int run_convert(const Arguments& arguments, Progress* progress);
int run_describe(const Arguments& arguments, Progress* progress);
int run_cluster(const Arguments& arguments, Progress* progress);
int run_crosstab(const Arguments& arguments, Progress* progress);
int run_correl(const Arguments& arguments, Progress* progress);
int run_select(const Arguments& arguments, Progress* progress);
int run_merge(const Arguments& arguments, Progress* progress);

// Copies the error listing of the last data reading to `to` (the scratch folder goes at the end).
void copy_error_listing(std::FILE* to);

// "--key value" pairs; false (with the reason on standard error) on an unknown key or a key
// without its value.
bool parse_options(const Arguments& arguments, const std::vector<std::string>& keys,
                   std::vector<std::string>& values);

// Checked before anything is read or written: no output may be one of the inputs, a folder or
// anything but a regular file, a FIFO or a character device (the last two are written into, with
// or without --replace, and never for an output in read_back, which the run reads again), and
// existing files are replaced only with --replace. False with the reason on standard error.
bool outputs_may_be_written(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                            bool replace, const std::vector<std::string>& read_back = {});

}  // namespace kolm::batch
