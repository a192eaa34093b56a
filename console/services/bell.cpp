// The bell routine.
#include "console/services/bell.h"

#include "console/services/console.h"

namespace console {

void SoundBell() { WriteText(control::kBellText); }

}  // namespace console
