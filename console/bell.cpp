// The bell routine.
#include "console/bell.h"

#include "console/console.h"

namespace console {

void SoundBell() { WriteText("\a"); }

}  // namespace console
