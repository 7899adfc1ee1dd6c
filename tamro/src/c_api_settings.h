// The C interface's calls for each setting of TAMRO_SETTINGS, as a table, so
// that a test holds the two lists to each other: a setting without its C
// pair, or a C pair for no setting, fails it.
#pragma once

#include <span>

#include "editor_settings.h"

struct tamro_editor;  // tamro/tamro.h's, which its implementation includes

namespace tamro::detail {

struct CSetting {
  const char* name;  // the setting's name in TAMRO_SETTINGS
  const char* call;  // its C pair, tamro_set_... and tamro_get_... without the verb
  // Sets a value other than the initial one through the C setter and says
  // whether the C getter gives it back, and whether the setter refuses the
  // bad input it has (a NULL editor at least) with nothing changed.
  bool (*roundTrip)(tamro_editor* editor);
};

// One row for each setting the C interface has.
std::span<const CSetting> cSettings();

// The settings of an editor made by the C interface, as the C++ side holds them.
Settings settingsOf(const tamro_editor* editor);

}  // namespace tamro::detail
