// Recoding from the new-variables dialog before its dialogs are built: the choice says that it
// is not available yet and makes no definition, as a menu command without its feature does.

#include "utilities/ui/recode_dialogs.h"

#include "core/string_table.h"
#include "platform/ui_port.h"

namespace kolm {

std::vector<RecodeLineChange> run_recode_dialogs(const std::vector<int>&, const std::vector<RecodeTarget>&,
                                                 std::vector<RecodeDefinition>&) {
  ui().message_box(message(896), message(30), BOX_OK | BOX_ICON_INFO);
  return {};
}

}  // namespace kolm
