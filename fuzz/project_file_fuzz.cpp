// The project reader on arbitrary project files. Beside the project lies one small data set, so
// that lines naming it (by any path: the reader falls back to the project's own folder) load it,
// and names in use, missing files and faulty lines are reached. After any outcome the load is
// undone or the data sets are freed, and no data set may stay counted in.

#include <cstdlib>

#include "data_set_fuzz_support.h"
#include "shell/project_file.h"

namespace {

void write_text(const std::string& name, const std::string& text) {
  kolm::fuzz::write_input(name, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    kolm::fuzz::set_up_engine();
    write_text("a.TXT", "HEADINGS YES\nFIELD_DELIMITER COMMA\nVARIABLE \"Id\" ID ID\n"
                        "VARIABLE \"Zone\" ZONE CATEGORIAL 2\nVAL n \"North\"\nVAL s \"South\"\n"
                        "VARIABLE \"Kids\" KIDS COUNT\n");
    write_text("a.csv", "I,Z,K\nx1,n,2\nx2,s,3\n");
    ready = true;
  }
  kolm::reset_data_sets();
  const std::string project = kolm::fuzz::write_input("p.APF", data, size);
  kolm::ProjectLoad load;
  const int result = kolm::load_project_file(project, load);
  if (result != kolm::PROJECT_LOADED) {
    kolm::undo_project_load(load);
    if (kolm::data_sets().n_open_data_sets != 0) std::abort();
  } else if (kolm::data_sets().n_open_data_sets != static_cast<int>(load.slots.size())) {
    std::abort();
  }
  kolm::reset_data_sets();
  return 0;
}
