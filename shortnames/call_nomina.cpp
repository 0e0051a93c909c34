// The library's one exported function: checks the call, shows the window, returns its status.

#include <QApplication>

#include "shortnames/nomina_call.h"
#include "shortnames/short_names.h"
#include "shortnames/tform1.h"

extern "C" int16_t __CallNomina(void* instance, NominaParams* params, const int16_t* settings,
                                const char* const* messages, const char* help_path, int16_t help_kind,
                                const int16_t* command_state, int16_t* group_sizes, char** column_names,
                                char* scratch_a, char* scratch_b) {
  (void)instance;
  (void)scratch_a;
  (void)scratch_b;
  // The window lives in the caller's application; without one nothing can be shown.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return NOMINA_STATUS_FAIL;
  kolm::nomina::Call call;
  if (!kolm::nomina::prepare_call(call, params, settings, messages, help_path, help_kind, command_state,
                                  group_sizes, column_names))
    return NOMINA_STATUS_FAIL;
  kolm::nomina::TForm1 form(call);
  form.exec();
  return form.status();
}
