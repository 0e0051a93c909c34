// kolmbatch: the headless front over the engine. One verb per run; each verb builds the same
// requests as the corresponding dialog, so files and reports are the same as the GUI's.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "batch_setup.h"
#include "console_ui.h"
#include "core/shown_text.h"
#include "platform/numeric_locale.h"
#include "verbs.h"

namespace kolm::batch {

// Each key's value lands at the key's own position in values, so callers index by the order of
// their key list. A key that was not given leaves an empty string, which cannot be told from an
// empty value. When a key is repeated, the last value wins.
bool parse_options(const Arguments& arguments, const std::vector<std::string>& keys,
                   std::vector<std::string>& values) {
  values.assign(keys.size(), std::string());
  // Arguments are read two at a time, so flags without a value must have been removed by the
  // caller.
  for (size_t i = 0; i < arguments.size(); i += 2) {
    size_t k = 0;
    while (k < keys.size() && keys[k] != arguments[i]) ++k;
    // An unknown key and a key at the end without its value are refused alike. With --data alone,
    // i is 0 and i + 1 reaches the size of the list.
    if (k == keys.size() || i + 1 >= arguments.size()) {
      std::fprintf(stderr, "kolmbatch: unexpected or incomplete option %s\n", escape_controls(arguments[i], false).c_str());
      return false;
    }
    values[k] = arguments[i + 1];
  }
  return true;
}

namespace {

// One row ties the word on the command line to its function and its help text. A new verb needs
// only a row here and a function with this signature.
struct Verb {
  const char* name;
  int (*run)(const Arguments&, kolm::Progress*);
  const char* usage;
};

const Verb VERBS[] = {
    {"stats", run_stats,
     "stats [--param FILE] --data FILE [--name NAME] [--report FILE] [--condition TEXT [--ids-as-numbers]]\n"
     "      [--replace] [--progress]"},
    {"select", run_select,
     "select [--param FILE] --data FILE [--with [PARAM,]DATA]... --condition TEXT [--ids-as-numbers] --name NAME\n"
     "      [--save-param FILE --save-data FILE] [--replace] [--progress]"},
    {"merge", run_merge, "merge --script FILE [--save-param FILE --save-data FILE] [--replace] [--progress]"},
    {"pca", run_pca,
     "pca [--param FILE] --data FILE --out DIR --active LIST [--supp LIST] [--weight N] [--label N]\n"
     "      [--name NAME] [--covariance] [--objects A[,S]] [--factors SAVED,OBJECTS,VARIABLES,PLANE] [--replace] [--progress]"},
    {"ca", run_ca,
     "ca [--param FILE] --data FILE --out DIR --active LIST [--supp LIST] [--weight N] [--label N]\n"
     "      [--name NAME] [--groups SIZES] [--objects A[,S]] [--factors SAVED,OBJECTS,VARIABLES,PLANE] [--replace] [--progress]"},
    {"save", run_save,
     "save [--param FILE] --data FILE --to DATAFILE [--delimiter SPACE|COMMA|SEMICOLON] [--headings] [--quote-ids]\n"
     "      [--missing CODE] [--replace] [--progress]"},
    {"project", run_project,
     "project --save FILE [--param FILE] --data FILE [--name NAME] [[--param FILE] --data FILE [--name NAME]]...\n"
     "      [--replace] [--progress]\n"
     "  kolmbatch project --load FILE [--progress]"},
    {"describe", run_describe, "describe --data FILE [--to PARAMFILE] [--replace]"},
    {"convert", run_convert, "convert --in FILE --out FILE [--headings] [--replace] [--progress]"},
    {"cluster", run_cluster,
     "cluster --pcs FILE --runs P --kept Q --classes K [--random-start 0|1] --choose N[,N...] [--keep DIR]\n"
     "      [--membership FILE --param FILE --data FILE] [--replace] [--progress]"},
    {"crosstab", run_crosstab,
     "crosstab [--param FILE] --data FILE --row N --col N [--weight N] [--condition TEXT] [--ids-as-numbers]\n"
     "      [--report FILE] [--replace] [--progress]"},
    {"correl", run_correl, "correl [--param FILE] --data FILE --vars LIST [--weight N] [--condition TEXT] [--ids-as-numbers]\n"
     "      [--report FILE] [--replace] [--progress]"},
};

// Returns 1 so that a missing or unknown verb ends the program with a failure status.
int usage() {
  std::fputs("usage:\n", stderr);
  for (const Verb& verb : VERBS) std::fprintf(stderr, "  kolmbatch %s\n", verb.usage);
  return 1;
}

}  // namespace
}  // namespace kolm::batch

namespace {

// Progress lines on standard error: "kolmbatch: reading 4096 of 320000".
class ConsoleProgress : public kolm::Progress {
 public:
  bool advance(const char* stage, std::int64_t done, std::int64_t total) override {
    // A total of 0 or less is taken as unknown, and the line then shows only what has been done.
    if (total > 0)
      std::fprintf(stderr, "kolmbatch: %s %lld of %lld\n", stage, static_cast<long long>(done), static_cast<long long>(total));
    else
      std::fprintf(stderr, "kolmbatch: %s %lld\n", stage, static_cast<long long>(done));
    return true;
  }
};

int run(int argc, char** argv) {
  using namespace kolm::batch;
  if (argc < 2) return usage();
  const Verb* chosen = nullptr;
  for (const Verb& verb : VERBS) {
    if (std::strcmp(argv[1], verb.name) == 0) chosen = &verb;
  }
  // The verb is settled before the engine is prepared, so a mistyped one costs no set-up and
  // touches no files.
  if (chosen == nullptr) return usage();
  ConsoleUi console;
  // Registered before prepare_engine, so that a box raised during the set-up already goes to
  // standard error.
  kolm::set_ui(&console);
  if (!prepare_engine(argv[0])) return 1;
  Arguments arguments(argv + 2, argv + argc);
  // --progress, anywhere among the options: a line on standard error now and then.
  const auto flag = std::find(arguments.begin(), arguments.end(), "--progress");
  const bool with_progress = flag != arguments.end();
  // Removed here because the verbs' pair parser would reject a lone flag. Without it the verb gets
  // a null progress pointer and has to accept that.
  if (with_progress) arguments.erase(flag);
  ConsoleProgress progress;
  const int status = chosen->run(arguments, with_progress ? &progress : nullptr);
  // The console object lives in this function, so its pointer is withdrawn before the object goes.
  kolm::set_ui(nullptr);
  // The verb's status is passed through here because a verb that succeeded still fails when its
  // output could not be written.
  return finish_output(status);
}

}  // namespace

// An exception that reaches the top (memory exhausted above all) ends the run with its reason
// instead of an abort.
int main(int argc, char** argv) {
  kolm::keep_c_numbers();  // the same numbers whatever the user's locale
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("kolmbatch: not enough memory\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kolmbatch: %s\n", failure.what());
  }
  // An exception leaves run before its own reset, and unwinding has destroyed the console by now,
  // so the stale pointer is cleared here.
  kolm::set_ui(nullptr);
  return 1;
}
