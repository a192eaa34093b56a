// The terminal's settings and their undo.
#include "console/posix/tty_settings.h"

#include <cerrno>

#include "console/posix/signals.h"

namespace console {

TtySettings::TtySettings(int fd, const termios& found) : fd_(fd), found_(found) {
}

TtySettings::Change TtySettings::EnterRaw() {
  termios raw = found_;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &raw) == 0) {
    raw_ = true;
    changed_ = true;
    signals::SetFatalSettingsChanged(true);
    return Change::kDone;
  }
  if (errno == EINTR) return Change::kInterrupted;
  if (errno == EIO) return Change::kRefused;
  failed_ = true;
  return Change::kFailed;
}

void TtySettings::PutBack() {
  if (changed_) {
    // Nothing is left to try when this fails: the terminal went away (EIO
    // after a hang-up), and the next reader finds its own settings.
    tcsetattr(fd_, TCSANOW, &found_);
    changed_ = false;
    signals::SetFatalSettingsChanged(false);
  }
  raw_ = false;
}

bool TtySettings::EchoesBreak() const {
  return !raw_ && (found_.c_lflag & ISIG) && (found_.c_lflag & ECHO) && (found_.c_lflag & ECHOCTL);
}

}  // namespace console
