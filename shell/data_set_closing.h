#pragma once
// Saving and closing open data sets from the program: the short saving path that "save all",
// "close all", projects and the shut-down share, and closing that also lets the analyses forget
// the data set.

#include <string>

namespace kolm {

struct DataSet;
struct SaveRequest;

// "kolmbatch save --param ... --data ... --to ..." that repeats the save of data_set, which must be
// unchanged since it was loaded from its files (the main program writes it in the daily log); empty
// for a data set that only the cache holds.
std::string save_batch_command(const DataSet& data_set, const SaveRequest& request);

// The short saving path: a save-file chooser proposes NAME.DAT in the working folder; the data
// and parameter files are written with blanks between the values, and the data set's paths move
// to them. 1 when saved, when the user cancelled the chooser or when the save failed (reported);
// 0 when the user declined to replace an existing file (the caller then asks again).
int save_data_set_by_slot(int slot);

// The question asked before an unsaved data set goes: beep, then message 806 (names changed) or
// 312 in a yes/no warning box captioned message 648. True on "Yes".
bool ask_to_save(int slot);

// Frees the data set in slot with its scratch files, counts it out, and clears the factorial
// set-up's reference to it.
void close_open_data_set(int slot);

// "Save all": every unsaved data set through the short path. "Close all": asks for each unsaved
// one first, then closes every data set and logs message 389.
void save_all_data_sets();
void close_all_data_sets();

}  // namespace kolm
