// Splitting the command line into arguments.
#include "console/services/arguments.h"

#include "console/core/cp437.h"

namespace console {

// Cuts argument words into pieces at blanks and control characters, skipping argv[0], and converts
// the pieces to code page 437 only after the cutting.
std::vector<std::string> SplitArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    std::size_t start = 0;
    while (start < word.size()) {
      while (start < word.size() && static_cast<unsigned char>(word[start]) <= 32) ++start;
      std::size_t end = start;
      while (end < word.size() && static_cast<unsigned char>(word[end]) > 32) ++end;
      // A word that ends in blanks leaves an empty piece here, which is dropped: " a  b " gives
      // "a" and "b".
      if (end > start) arguments.emplace_back(word.substr(start, end - start));
      start = end;
    }
  }
  return arguments;
}

std::string ProgramName(int argc, const char* const* argv) {
  if (argc < 1 || argv[0] == nullptr) return {};
  const std::string_view path = argv[0];
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  return std::string(path.substr(path.find_last_of('/') + 1));
}

std::vector<std::string> ConsoleArguments(int argc, const char* const* argv,
                                          CharacterSet characterSet) {
  std::vector<std::string> arguments = SplitArguments(argc, argv);
  for (std::string& argument : arguments) argument = TextToCp437(argument, characterSet);
  return arguments;
}

}  // namespace console
