/*
 * Runs the built program in a child process and gives tests what it printed, its exit status and
 * its pictures. run_zembra redirects the child's three standard streams to files in the working
 * directory, waits for it with a timeout, then reads those files back. load_msp keeps the whole
 * picture file, so that drawn and ascii can test single pixels.
 */
#include "cli_support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

std::string make_temp_dir() {
  char tmpl[] = "/tmp/zembra-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string source_path(const std::string& relative) {
  return std::string(ZEMBRA_SOURCE_DIR) + "/" + relative;
}

std::string fixture(const std::string& name) {
  return source_path("tests/fixtures/" + name);
}

RunResult run_zembra(const std::vector<std::string>& args, const RunOptions& options) {
  // With no cwd given, each run gets its own fresh temporary directory, which also holds the
  // .stdin, .stdout and .stderr files.
  std::string cwd = options.cwd.empty() ? make_temp_dir() : options.cwd;
  std::string in_path = cwd + "/.stdin";
  write_file(in_path, options.stdin_text);
  std::string out_path = cwd + "/.stdout", err_path = cwd + "/.stderr";

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The RAM default is set before the caller's entries are added, so an FG_DISPLAY entry in
    // options.env replaces it.
    bool display_set = false;
    for (const auto& e : options.env) {
      if (e.rfind("FG_DISPLAY=", 0) == 0) display_set = true;
    }
    if (!display_set) setenv("FG_DISPLAY", "RAM", 1);
    for (const auto& e : options.env) putenv(strdup(e.c_str()));
    // Unsetting runs last, so a name listed in unset_env is removed even if options.env or the
    // default set it.
    for (const auto& name : options.unset_env) unsetenv(name.c_str());
    if (options.as_nobody && geteuid() == 0) {
      // Groups and group id are dropped before the user id, since an unprivileged process may no
      // longer change its group.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
      // A checkout in a folder only root may enter cannot be run as nobody.
      if (access(ZEMBRA_BINARY, X_OK) != 0) _exit(RUN_AS_NOBODY_IMPOSSIBLE);
    }
    std::vector<char*> argv;
    argv.push_back(strdup(ZEMBRA_BINARY));
    for (const auto& a : args) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Exit codes 126, 125 and 127 tell a failed chdir, a failed privilege drop and a failed execv
    // apart in result.status.
    _exit(127);
  }
  RunResult result;
  int status = 0;
  // The child is polled every 2 ms until the deadline; on timeout it is killed and reaped, and
  // status becomes 128 + SIGKILL.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.errors = "(timed out)";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.status = 128 + WTERMSIG(status);
  result.output = read_file(out_path);
  // Appended, so a timed-out run's errors read "(timed out)" followed by whatever stderr held.
  result.errors += read_file(err_path);
  return result;
}

MspPicture load_msp(const std::string& path) {
  MspPicture p;
  p.bytes.clear();
  std::string s = read_file(path);
  p.bytes.assign(s.begin(), s.end());
  // Files shorter than 32 bytes keep width and height 0, so drawn is false everywhere.
  if (p.bytes.size() >= 32) {
    p.width = p.bytes[4] | (p.bytes[5] << 8);
    p.height = p.bytes[6] | (p.bytes[7] << 8);
  }
  return p;
}

bool MspPicture::drawn(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  int row_bytes = (width + 7) / 8;
  // Rows are stored bottom-up. With width 10 and height 5, row_bytes is 2; pixel (9, 0) is row 4,
  // index 32+8+1=41, mask 0x40.
  size_t row = static_cast<size_t>(height - 1 - y);
  size_t index = 32 + row * row_bytes + x / 8;
  if (index >= bytes.size()) return false;
  return (bytes[index] & (0x80 >> (x % 8))) == 0;
}

std::string MspPicture::ascii(int x1, int y1, int x2, int y2) const {
  std::string out;
  // The top row (y2) comes first, so the text reads like the picture.
  for (int y = y2; y >= y1; --y) {
    for (int x = x1; x <= x2; ++x) out += drawn(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

const char* const kSalesChart =
    "PARMS:V\nTITLE:Sales by region\nTITLEC:Quarter\nTITLEV:Units\nTITLEG:Region\n"
    "TITLEG:North\nTITLEG:South\n10,12:Q1\n11,OMIT:Q2\nYSCALE:ON\n";

std::string sales_chart_dir() {
  std::string dir = make_temp_dir();
  write_file(dir + "/chart.txt", kSalesChart);
  return dir;
}

RunResult run_in(const std::string& dir, const std::vector<std::string>& args) {
  RunOptions o;
  o.cwd = dir;
  return run_zembra(args, o);
}

std::string fatal_text(const std::string& message) {
  return "Fatal error in ZEMBRA\n\n" + message + "\n";
}
