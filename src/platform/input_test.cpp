#include "platform/input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/key_test_support.h"

namespace {

// Standard input replaced by a pipe the test writes into, for as long as it lives.
class StandardInputPipe {
 public:
  StandardInputPipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    saved_ = dup(Keyboard::kDescriptor);
    dup2(fds[0], Keyboard::kDescriptor);
    close(fds[0]);
    writer_ = fds[1];
  }
  ~StandardInputPipe() {
    end();
    dup2(saved_, Keyboard::kDescriptor);
    close(saved_);
  }
  void type(const std::string& bytes) {
    EXPECT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The end of input: the writing end closed.
  void end() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

 private:
  int saved_ = -1, writer_ = -1;
};

// A pipe standing for a watched file (an inotify descriptor, later).
struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    close(read_end);
    close(write_end);
  }
  void poke() { EXPECT_EQ(write(write_end, "x", 1), 1); }
};

// A device's key source: a queue of keys, then none (the keyboard's turn) or a closed
// display; counts the waits it was told about.
class FakeSource : public KeySource {
 public:
  std::deque<Key> keys;
  bool closed_when_empty = false;
  int waits = 0;
  void before_wait() override { ++waits; }
  Key ready_key() override {
    if (keys.empty()) return closed_when_empty ? Key::display_closed() : Key();
    Key k = keys.front();
    keys.pop_front();
    return k;
  }
};

// A window: keys it waits for itself, then closed.
class FakeWindow : public FakeSource {
 public:
  std::deque<Key> typed;  // handed out one per wait
  bool waits_by_itself() const override { return true; }
  Key wait_key(int) override {
    if (typed.empty()) return Key::display_closed();
    Key k = typed.front();
    typed.pop_front();
    return k;
  }
};

// Writes `text` as a keystroke script and opens it in `input`.
void use_script(Input& input, const std::string& text) {
  char name[] = "/tmp/zembra_inputXXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  ASSERT_TRUE(input.open_script(name));
  unlink(name);  // the open script stays readable
}

Key ch(char c) {
  return Key::character(static_cast<unsigned char>(c));
}

// The keys a script hands out, in order, up to its end; after it the device's key
// ('Z') comes, with no key lost or added in between.
TEST(Input, ScriptCharactersAreKeysUntilItsEnd) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<Key> keys;
  } cases[] = {
      {"newline is Enter", "F1\n", {ch('F'), ch('1'), Key::enter()}},
      {"underscore and caret",
       "a_b^\n",
       {ch('a'), Key::enter(), ch('b'), Key::escape(), Key::enter()}},
      {"last line without newline", "q\nxy", {ch('q'), Key::enter(), ch('x'), ch('y')}},
      {"CR LF ends a line once",
       "F1\r\nq\r\n",
       {ch('F'), ch('1'), Key::enter(), ch('q'), Key::enter()}},
      // A line longer than is kept at once comes as keys piece by piece, none lost.
      {"long line", std::string(SCRIPT_LINE_MAX, 'x') + "y\n",
       [] {
         std::vector<Key> k(SCRIPT_LINE_MAX, ch('x'));
         k.push_back(ch('y'));
         k.push_back(Key::enter());
         return k;
       }()},
      // A line that reads as empty (it starts with a zero byte) ends the script.
      {"empty line ends it", std::string("a\n\0b\nc\n", 7), {ch('a'), Key::enter()}},
      {"bytes beyond ASCII", "\xc3\xbc", {ch('\xc3'), ch('\xbc')}},
  };
  for (const Case& c : cases) {
    Input input;
    FakeSource device;
    input.plug_device_keys(&device);
    use_script(input, c.script);
    for (size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(input.next_key(), c.keys[i]) << c.name << " #" << i;
    EXPECT_EQ(device.waits, 0) << c.name << ": script keys never wait on the device";
    device.keys = {ch('Z')};
    EXPECT_EQ(input.next_key(), ch('Z')) << c.name;
    EXPECT_FALSE(input.script_active()) << c.name;
    EXPECT_EQ(device.waits, 1) << c.name;
  }
}

// A prompt takes the next whole line, however long, whatever was left of the current
// one (even of a line longer than is kept at once). A line longer than any prompt takes
// comes as more than SCRIPT_LINE_MAX bytes, the rest of it dropped.
TEST(Input, PromptTakesOneWholeScriptLine) {
  Input input;
  FakeSource device;
  input.plug_device_keys(&device);
  const std::string huge(3 * SCRIPT_LINE_MAX, 'h');
  use_script(input, "F1\nname.msp\n_kept\n\n^gone\r\n" + std::string(4095, 'l') + "\n" + huge +
                        "\n" + huge + "\nafter\nK");
  EXPECT_EQ(input.next_key(), ch('F'));
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::line("name.msp"));
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::enter());
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::enter());
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::escape());
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::line(std::string(4095, 'l')));
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::line(huge.substr(0, SCRIPT_LINE_MAX + 1)));
  EXPECT_EQ(input.next_key(), ch('h'));  // a key of the long line, then a prompt
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::line("after"));
  EXPECT_EQ(input.next_key(), ch('K'));
  // The script has ended: a prompt's keys are typed one by one.
  device.keys = {ch('a'), Key::enter()};
  EXPECT_EQ(input.next_key(KeyRequest::prompt), ch('a'));
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::enter());
}

// Below the script: the device's keys, then the keyboard; the device is told of every
// wait once, before any waiting.
TEST(Input, DeviceKeysComeBeforeTheKeyboard) {
  StandardInputPipe keyboard;
  Input input;
  FakeSource device;
  input.plug_device_keys(&device);
  keyboard.type("k\n");
  device.keys = {ch('d'), Key::without_code()};
  EXPECT_EQ(input.next_key(), ch('d'));
  EXPECT_EQ(input.next_key(), Key::without_code());
  EXPECT_EQ(input.next_key(), ch('k'));
  EXPECT_EQ(input.next_key(), Key::enter());  // a newline byte reads as Enter
  EXPECT_EQ(device.waits, 4);
}

// The end of standard input is an event, and it stays: every later request gets it
// at once, without waiting (or showing the display) again. Nothing exits.
TEST(Input, EndOfInputIsAnEventThatStays) {
  StandardInputPipe keyboard;
  Input input;
  FakeSource device;
  input.plug_device_keys(&device);
  keyboard.type("q");
  keyboard.end();
  EXPECT_EQ(input.next_key(), ch('q'));
  EXPECT_FALSE(input.ended());
  EXPECT_EQ(input.next_key(), Key::end_of_input());
  EXPECT_TRUE(input.ended());
  const int waits = device.waits;
  device.keys = {ch('x')};
  EXPECT_EQ(input.next_key(KeyRequest::prompt), Key::end_of_input());
  EXPECT_EQ(input.next_event().key, Key::end_of_input());
  EXPECT_EQ(device.waits, waits);
  // A script still comes first (a new run's script, in tests).
  use_script(input, "s");
  EXPECT_EQ(input.next_key(), ch('s'));
  EXPECT_EQ(input.next_key(), Key::end_of_input());
}

// A script that runs out hands over to the keyboard; at the keyboard's end the input
// ends.
TEST(Input, ScriptThatRunsOutThenTheKeyboardsEnd) {
  StandardInputPipe keyboard;
  Input input;
  use_script(input, "A\n");
  keyboard.type("b");
  keyboard.end();
  EXPECT_EQ(input.next_key(), ch('A'));
  EXPECT_EQ(input.next_key(), Key::enter());
  EXPECT_EQ(input.next_key(KeyRequest::prompt), ch('b'));  // a prompt typed at the keyboard
  EXPECT_FALSE(input.script_active());
  EXPECT_EQ(input.next_key(), Key::end_of_input());
}

// A closed display ends the input too; beside a window the keyboard's end does not.
TEST(Input, WindowGoesOnAloneAfterTheKeyboardsEndUntilClosed) {
  StandardInputPipe keyboard;
  Input input;
  FakeWindow window;
  input.plug_device_keys(&window);
  keyboard.type("1");
  keyboard.end();
  window.typed = {Key(), Key(), ch('w')};  // nothing typed in the window for two turns
  EXPECT_EQ(input.next_key(), ch('1'));
  EXPECT_EQ(input.next_key(), ch('w'));
  EXPECT_FALSE(input.ended());
  EXPECT_EQ(input.next_key(), Key::display_closed());
  EXPECT_TRUE(input.ended());
  EXPECT_EQ(input.next_key(), Key::display_closed());
}

// A watched descriptor that becomes readable is an event of next_event; next_key
// waits for keys only.
TEST(Input, WatchedDescriptorBecomingReadableIsAnEvent) {
  StandardInputPipe keyboard;
  Input input;
  Pipe file_change;
  input.watch(file_change.read_end);
  file_change.poke();
  InputEvent event = input.next_event();
  EXPECT_EQ(event.kind, InputEvent::Kind::readable);
  EXPECT_EQ(event.descriptor, file_change.read_end);

  keyboard.type("k");
  EXPECT_EQ(input.next_key(), ch('k'));  // the readable descriptor is left for next_event
  keyboard.type("m");
  event = input.next_event();  // keys come first
  EXPECT_EQ(event.kind, InputEvent::Kind::key);
  EXPECT_EQ(event.key, ch('m'));

  char byte;
  ASSERT_EQ(read(file_change.read_end, &byte, 1), 1);
  keyboard.type("n");
  event = input.next_event();
  EXPECT_EQ(event.kind, InputEvent::Kind::key);
  EXPECT_EQ(event.key, ch('n'));

  input.unwatch(file_change.read_end);
  file_change.poke();
  keyboard.type("o");
  EXPECT_EQ(input.next_event().key, ch('o'));
}

// A watched descriptor wakes a wait beside a window too, and a source's own descriptor
// (a resize signal's pipe) is handed back to it.
TEST(Input, DescriptorsWaitBesideTheDevice) {
  StandardInputPipe keyboard;
  Input input;
  FakeWindow window;
  window.typed = {Key(), Key()};
  input.plug_device_keys(&window);
  Pipe file_change;
  input.watch(file_change.read_end);
  file_change.poke();
  EXPECT_EQ(input.next_event().descriptor, file_change.read_end);
  input.unwatch(file_change.read_end);

  struct SignalledSource : FakeSource {
    Pipe wake;
    int woken = 0;
    int descriptor() const override { return wake.read_end; }
    void on_readable() override {
      char byte;
      if (read(wake.read_end, &byte, 1) == 1) ++woken;
      keys.push_back(ch('r'));  // e.g. shown again after a resize
    }
  } source;
  input.plug_device_keys(&source);
  source.wake.poke();
  EXPECT_EQ(input.next_key(), ch('r'));
  EXPECT_EQ(source.woken, 1);
}

// A source leaves the chain when it is destroyed (a device shut down), so the keys
// then come from the keyboard.
TEST(Input, DestroyedSourceLeavesTheChain) {
  StandardInputPipe keyboard;
  Input input;
  {
    FakeSource device;
    device.closed_when_empty = true;
    input.plug_device_keys(&device);
  }
  keyboard.type("z");
  EXPECT_EQ(input.next_key(), ch('z'));
}

}  // namespace
