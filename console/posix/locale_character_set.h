// The character set of the user's locale, taken once when a program starts.
#pragma once

#include "console/core/character_set.h"

namespace console {

// Sets the C library's character classification to the user's locale
// (setlocale(LC_CTYPE, ""), nothing else of the locale) and returns the set
// its codeset names (nl_langinfo(CODESET)). A locale that is named but not
// installed cannot be set and leaves "C"; its name still says what the
// terminal speaks, and the set is read from it (CharacterSetOfLocaleName).
CharacterSet LocaleCharacterSet();

}  // namespace console
