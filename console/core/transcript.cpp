// Plain lines of text from the screen model.
#include "console/core/transcript.h"

#include <algorithm>

#include "console/core/cp437.h"

namespace console {

void Transcript::Render(ScreenModel& model, std::string& out) {
  for (const ScreenEvent& event : model.TakeEvents()) {
    if (event.kind == ScreenEvent::Kind::kRowLeft) {
      if (lineEndShown_) {
        // The terminal's echo has ended the line already: only a row that
        // differs from what it showed goes out, whole, on the fresh line.
        lineEndShown_ = false;
        if (event.row != WithoutTrailingBlanks(written_)) {
          out += Cp437ToText(event.row, characterSet_);
          out += kLineEnd;
        }
      } else {
        WriteRow(event.row, out);
        out += kLineEnd;
      }
      written_.clear();
    } else if (event.kind == ScreenEvent::Kind::kBell) {
      out += control::kBell;
    }
  }
  // A row not left after the terminal ended its line (an answer refused
  // where it was typed) goes out again whole on the fresh line.
  if (lineEndShown_) WriteRowAgain();
  // The cursor's row as far as it holds text, and at least up to the cursor,
  // so that the blank after a question mark is seen too.
  const std::string row = model.RowCodes(model.ScreenRow());
  const std::size_t upToCursor = static_cast<std::size_t>(model.ScreenColumn() - 1);
  const std::size_t length = std::max(model.TrimmedRowCodes(model.ScreenRow()).size(), upToCursor);
  WriteRow(std::string_view(row).substr(0, length), out);
}

void Transcript::Shown(std::string_view codes, bool lineEnded) {
  written_ += codes;
  lineEndShown_ = lineEndShown_ || lineEnded;
}

void Transcript::Finish(const ScreenModel& model, std::string& out) {
  WriteRow(model.TrimmedRowCodes(model.ScreenRow()), out);
}

void Transcript::WriteRow(std::string_view codes, std::string& out) {
  // Codes shorter than what was written agree with it when the rest of it
  // is blanks: a row's trailing blanks are cut.
  const std::string_view written = written_;
  const std::size_t common = std::min(codes.size(), written.size());
  const bool agrees = codes.substr(0, common) == written.substr(0, common) &&
                      written.find_first_not_of(' ', common) == std::string_view::npos;
  if (!agrees) {
    out += kLineEnd;
    written_.clear();
  }
  if (codes.size() > written_.size()) {
    out += Cp437ToText(codes.substr(written_.size()), characterSet_);
    written_ = codes;
  }
}

}  // namespace console
