// The bell: character 7 written at the cursor. On the console the bell
// sounds, no cell changes and the cursor stays where it was.
#pragma once

namespace console {

void SoundBell();

}  // namespace console
