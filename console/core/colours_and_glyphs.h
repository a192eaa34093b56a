// How the model's colours, cursor shape and codes are spelt on a terminal:
// SGR sequences for attributes, DECSCUSR for the cursor's shape, and the
// glyphs of codes written in stream mode. Shared by the screen renderer,
// its row-shift planner, stream text and the plain-text device.
#pragma once

#include <string>
#include <string_view>

#include "console/core/character_set.h"
#include "console/core/screen_model.h"

namespace console {

// The ANSI colour of a PC colour: bits 0 and 2 swapped (PC blue 1 is ANSI 4).
int AnsiColour(int pcColour);

// The SGR sequence that selects the attribute from any previous one.
std::string AttributeSequence(const Attribute& attribute);

// The shortest SGR sequence that changes the attribute from one to another.
std::string AttributeChange(const Attribute& from, const Attribute& to);

// The DECSCUSR sequence for a shape: 4 or more scan lines show as a block.
std::string CursorShapeSequence(const CursorShape& shape);

// Appends the terminal form of codes written in stream mode: 7, 8, 10 and 13
// as control characters, every other code as its glyph in the set.
void AppendStreamText(std::string& out, std::string_view codes, CharacterSet set);

}  // namespace console
