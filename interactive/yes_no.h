// A question that only Y or N answers, with a default for Enter alone.
#pragma once

#include "console/core/bounded_string.h"

namespace yesno {

using console::Text;

// Writes the question with its hint (" (n,Y)? ", " (N,y)? " or " (n,y)? ",
// by the default letter) at the cursor and reads lines until one is y, Y, n
// or N, or empty with a default of Y or N. True for Y.
bool AskYesNo(Text question, char defaultLetter);

}  // namespace yesno
