#include "devices/terminal_device.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/graphics.h"
#include "devices/sixel_library.h"
#include "platform/held_messages.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace {

using namespace one_bit;

constexpr char kFile[] = "terminal_device.cpp";
// How long the terminal may take to answer the start-up queries.
constexpr int kAnswerMilliseconds = 500;

// Alternate screen, hidden cursor, no line wrap, screen cleared; and back.
constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[H\x1b[2J";
constexpr char kLeaveScreen[] = "\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr char kLeaveKittyScreen[] = "\x1b_Ga=d,q=2\x1b\\\x1b[?7h\x1b[?25h\x1b[?1049l";
// The kitty graphics query, the text area's size in pixels, the largest sixel
// picture (XTSMGRAPHICS), the device attributes (answered last by every terminal, so
// its answer ends the wait).
constexpr char kQueries[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[?2;1;0S\x1b[c";

// Set by SIGWINCH; the pipe wakes a wait for a key.
volatile sig_atomic_t resized = 0;
// Set when the program comes back from a stop: the screen was the shell's meanwhile.
volatile sig_atomic_t redraw_all = 0;
int wake_pipe[2] = {-1, -1};

void on_resize(int) {
  resized = 1;
  if (wake_pipe[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
  }
}

void on_resume() {
  redraw_all = 1;
  on_resize(SIGCONT);
}

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w > 0) {
      data += w;
      n -= static_cast<size_t>(w);
    } else if (!(w < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

// Characters in UTF-8 text.
int utf8_length(const std::string& text) {
  int n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The terminal's size on `fd`, or the defaults when it cannot be asked; the pixel
// area from the answers when the system does not know it. Every size bounded.
TerminalSize size_of_terminal(int fd, const TerminalAnswers& answers) {
  TerminalSize size;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    size.pixel_width = ws.ws_xpixel;
    size.pixel_height = ws.ws_ypixel;
  }
  if (size.pixel_width <= 0 || size.pixel_height <= 0) {
    size.pixel_width = answers.pixel_width;
    size.pixel_height = answers.pixel_height;
  }
  size.graphics_width = answers.graphics_width;
  size.graphics_height = answers.graphics_height;
  return bounded_terminal_size(size);
}

long long bytes_written = 0;

// Its keys are the terminal's (standard input, which the program's Input reads); as a
// key source it shows the picture before every wait and again at once when the
// terminal is resized during one.
class TerminalDevice : public BitSurfaceDevice, public KeySource {
 public:
  TerminalDevice(const DisplayMode& mode, TerminalGraphics graphics, const TerminalSize& size,
                 int output, bool watch_size)
      : BitSurfaceDevice(mode.width, mode.height, kFile),
        cell_width_(mode.cell_width),
        cell_height_(mode.cell_height),
        graphics_(graphics),
        size_(size),
        output_(output),
        watch_size_(watch_size) {
    bytes_written = 0;
  }
  ~TerminalDevice() override { shutdown(); }

  KeySource* key_source() override { return this; }

  std::vector<TextCell>* text_cells() override {
    return graphics_ == TerminalGraphics::text ? &cells_ : nullptr;
  }

  void shutdown() override {
    if (stopped_) return;
    stopped_ = true;
    if (watch_size_) {
      signal(SIGWINCH, SIG_DFL);
      set_resume_hook(nullptr);
      for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
      }
    }
    if (output_ == 1) keyboard_restore_screen();
    release_held_messages();  // warnings written while the display covered them
  }

  // Shows the picture when it changed since it was last shown, or the terminal's
  // size changed.
  void present() override {
    if (stopped_) return;
    if (redraw_all) {
      redraw_all = 0;
      shown_ = false;
    }
    if (resized) {
      resized = 0;
      TerminalSize now = size_of_terminal(output_, {});
      // Where the system knows no pixel area, the characters kept their size.
      if (now.pixel_width <= 0 || now.pixel_height <= 0) {
        now.pixel_width = size_.pixel_width / size_.columns * now.columns;
        now.pixel_height = size_.pixel_height / size_.rows * now.rows;
      }
      now.graphics_width = size_.graphics_width;
      now.graphics_height = size_.graphics_height;
      now = bounded_terminal_size(now);
      if (now.columns != size_.columns || now.rows != size_.rows ||
          now.pixel_width != size_.pixel_width || now.pixel_height != size_.pixel_height) {
        size_ = now;
        shown_ = false;
      }
    }
    const std::vector<uint8_t>& bits = surface_bytes();
    if (shown_ && bits == shown_bits_ && cells_ == shown_cells_) return;
    std::string out;
    if (!shown_) out += "\x1b[H\x1b[2J";
    switch (graphics_) {
      case TerminalGraphics::sixel:
        out += "\x1b[H";
        if (!encode_sixel(surface_,
                          terminal_picture_fit(surface_.width(), surface_.height(), size_), out)) {
          graphics_ = TerminalGraphics::text;  // libsixel went missing: show text
          out = "\x1b[H\x1b[2J";
          shown_ = false;
          show_text(out);
        }
        break;
      case TerminalGraphics::kitty:
        out += "\x1b[H";
        encode_kitty(surface_, terminal_picture_fit(surface_.width(), surface_.height(), size_),
                     out);
        break;
      case TerminalGraphics::text:
        show_text(out);
        break;
    }
    if (write_all(output_, out.data(), out.size()))
      bytes_written += static_cast<long long>(out.size());
    shown_bits_ = bits;
    shown_cells_ = cells_;
    shown_ = true;
  }

  void before_wait() override { present(); }

  // A change of the terminal's size shows the picture again at once.
  Key ready_key() override {
    if (watching() && resized) present();
    return Key();
  }

  // The resize signal wakes a wait for a key through this pipe.
  int descriptor() const override { return watching() ? wake_pipe[0] : -1; }

  void on_readable() override {
    char drain[64];
    while (read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
  }

 private:
  bool watching() const { return watch_size_ && !stopped_; }

  const std::vector<uint8_t>& surface_bytes() {
    const size_t n = static_cast<size_t>(surface_.row_bytes()) * surface_.height();
    current_bits_.assign(surface_.row(0), surface_.row(0) + n);
    return current_bits_;
  }

  // The rows that differ from those last shown (all of them after a clear). When the
  // terminal is too small to show every word of the picture, a notice asking for a
  // larger one, in the middle of the screen, in place of the picture.
  void show_text(std::string& out) {
    TextPicture picture = render_text(surface_, cells_, cell_width_, cell_height_, size_);
    std::vector<std::string> rows = std::move(picture.rows);
    const bool notice = picture.lost_characters > 0;
    if (notice != notice_shown_ && shown_) {
      // From the notice to the picture or back: the screen starts clear.
      out += "\x1b[H\x1b[2J";
      shown_rows_.clear();
    }
    notice_shown_ = notice;
    if (notice) {
      const int columns = (surface_.width() + cell_width_ - 1) / cell_width_;
      const int lines = (surface_.height() + cell_height_ - 1) / cell_height_;
      const std::vector<std::string> words = larger_terminal_notice(columns, lines, size_);
      rows.assign(static_cast<size_t>(std::max(size_.rows, 1)), std::string());
      const size_t top = rows.size() > words.size() ? (rows.size() - words.size()) / 2 : 0;
      for (size_t i = 0; i < words.size() && top + i < rows.size(); ++i) {
        const size_t indent = static_cast<size_t>(size_.columns) > words[i].size()
                                  ? (static_cast<size_t>(size_.columns) - words[i].size()) / 2
                                  : 0;
        rows[top + i] = std::string(indent, ' ') + words[i];
      }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
      if (shown_ && r < shown_rows_.size() && shown_rows_[r] == rows[r]) continue;
      out += "\x1b[" + std::to_string(r + 1) + ";1H";
      out += rows[r];
      // The rest of a row shorter than the screen is cleared (a character in the last
      // column would be erased too).
      if (shown_ && utf8_length(rows[r]) < size_.columns) out += "\x1b[K";
    }
    shown_rows_ = std::move(rows);
  }

  int cell_width_, cell_height_;
  TerminalGraphics graphics_;
  TerminalSize size_;
  int output_;
  bool watch_size_;
  bool stopped_ = false;
  bool shown_ = false;
  bool notice_shown_ = false;
  std::vector<TextCell> cells_, shown_cells_;
  std::vector<uint8_t> current_bits_, shown_bits_;
  std::vector<std::string> shown_rows_;
};

// Sends the queries and collects the answers (which come back as keyboard input) until
// the device attributes arrive or the time is up.
TerminalAnswers ask_terminal(Keyboard& keyboard) {
  if (!write_all(1, kQueries, sizeof kQueries - 1)) return {};
  return parse_terminal_answers(keyboard.read_replies(
      kAnswerMilliseconds,
      [](const std::string& r) { return parse_terminal_answers(r).answered; }));
}

int install(const DisplayMode& mode, TerminalGraphics graphics, const TerminalSize& size,
            int output, bool watch_size, int identification) {
  std::unique_ptr<TerminalDevice> device;
  try {
    device = std::make_unique<TerminalDevice>(mode, graphics, size, output, watch_size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  fg_install(std::move(device), {0, 0, mode.width - 1, mode.height - 1},
             {0, 0, mode.cell_width - 1, mode.cell_height - 1}, kBackground, kForeground,
             identification);
  return identification;
}

}  // namespace

TerminalAnswers parse_terminal_answers(const std::string& replies) {
  TerminalAnswers answers;
  size_t unterminated_from = std::string::npos;
  for (size_t at = replies.find('\x1b'); at != std::string::npos;
       at = replies.find('\x1b', at + 1)) {
    if (replies.compare(at, 3, "\x1b_G") == 0) {
      // An opening with no end after it: none of the openings after it has one either,
      // so the search is made once (the parse stays linear however many come).
      if (at >= unterminated_from) continue;
      const size_t end = replies.find("\x1b\\", at);
      if (end == std::string::npos) {
        unterminated_from = at;
        continue;
      }
      if (replies.compare(at, end - at, "\x1b_Gi=31;OK") == 0) answers.kitty = true;
      at = end;
      continue;
    }
    if (replies.compare(at, 2, "\x1b[") != 0) continue;
    size_t end = at + 2;
    while (end < replies.size() && (replies[end] == ';' || replies[end] == '?' ||
                                    (replies[end] >= '0' && replies[end] <= '9')))
      ++end;
    if (end >= replies.size()) break;
    const std::string body = replies.substr(at + 2, end - at - 2);
    // Numbers larger than any size taken count as the largest (no overflow).
    std::vector<int> numbers;
    for (size_t p = body[0] == '?' ? 1 : 0; p <= body.size();) {
      const size_t semicolon = std::min(body.find(';', p), body.size());
      int n = 0;
      for (size_t d = p; d < semicolon; ++d)
        if (body[d] >= '0' && body[d] <= '9')
          n = std::min(n * 10 + (body[d] - '0'), kLargestTerminalPixels + 1);
      numbers.push_back(std::min(n, kLargestTerminalPixels));
      p = semicolon + 1;
    }
    if (replies[end] == 'c' && !body.empty() && body[0] == '?') {
      answers.answered = true;
      for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] == 4) answers.sixel = true;
    } else if (replies[end] == 't' && numbers.size() == 3 && numbers[0] == 4) {
      answers.pixel_height = numbers[1];
      answers.pixel_width = numbers[2];
    } else if (replies[end] == 'S' && !body.empty() && body[0] == '?' && numbers.size() == 4 &&
               numbers[0] == 2 && numbers[1] == 0) {
      answers.graphics_width = numbers[2];
      answers.graphics_height = numbers[3];
    }
  }
  return answers;
}

bool terminal_graphics_named(const char* value, TerminalGraphics& graphics) {
  if (!value) return false;
  if (strcasecmp(value, "sixel") == 0) {
    graphics = TerminalGraphics::sixel;
  } else if (strcasecmp(value, "kitty") == 0) {
    graphics = TerminalGraphics::kitty;
  } else if (strcasecmp(value, "text") == 0) {
    graphics = TerminalGraphics::text;
  } else {
    return false;
  }
  return true;
}

int terminal_device_start(const DisplayMode& mode, int identification, Keyboard& keyboard) {
  fg_shutdown();
  if (!isatty(1)) return 0;
  const bool keys = keyboard.prepare();
  keyboard_set_screen_restore(kLeaveScreen);
  keyboard_set_screen_resume(kEnterScreen);
  write_all(1, kEnterScreen, sizeof kEnterScreen - 1);
  hold_messages();  // the alternate screen would hide and then wipe them
  TerminalGraphics graphics = TerminalGraphics::text;
  const bool named = terminal_graphics_named(std::getenv("ZEMBRA_TERMINAL"), graphics);
  TerminalAnswers answers;
  // Answers come back on standard input, so only a terminal there can give them.
  if (keys) answers = ask_terminal(keyboard);
  if (!named) {
    graphics = answers.sixel   ? TerminalGraphics::sixel
               : answers.kitty ? TerminalGraphics::kitty
                               : TerminalGraphics::text;
  }
  if (graphics == TerminalGraphics::sixel && !sixel_functions()) graphics = TerminalGraphics::text;

  if (pipe(wake_pipe) == 0) {
    for (int fd : wake_pipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : wake_pipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  resized = 0;
  redraw_all = 0;
  struct sigaction action = {};
  action.sa_handler = on_resize;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  set_resume_hook(on_resume);

  if (graphics == TerminalGraphics::kitty) keyboard_set_screen_restore(kLeaveKittyScreen);
  return install(mode, graphics, size_of_terminal(1, answers), 1, true, identification);
}

int terminal_device_start_for_test(const DisplayMode& mode, TerminalGraphics graphics,
                                   const TerminalSize& size, int output) {
  fg_shutdown();
  return install(mode, graphics, size, output, false, FG_TERMINAL_IDENTIFICATION);
}

long long terminal_device_bytes_written() {
  return fg_graphics.device ? bytes_written : 0;
}
