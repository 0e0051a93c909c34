#pragma once
// The Data, Doc and Stats buttons that every data-set picker carries: they write the data view,
// the description or the statistics report of the chosen data set into the scratch folder and
// show it in the editor.

#include "platform/dialog.h"

namespace kolm {

enum class DataSetFile { Data, Doc, Stats };

// Writes the data view, the description or the statistics report of the data set in slot and
// shows it in the editor; the data set becomes the current one. Nothing happens for an empty slot.
void show_data_set_file(int slot, DataSetFile which);

// command is the id of the button pressed (data_button, doc_button or stats_button); the data set
// is the one chosen in list_control. Nothing happens when none is chosen.
void show_data_set_file(int command, Dialog& dialog, int list_control, int data_button, int doc_button,
                        int stats_button);

}  // namespace kolm
