// The bell routine.
#include "console/services/bell.h"

#include "console/services/console.h"

namespace console {

void SoundBell() { WriteText("\a"); }

}  // namespace console
