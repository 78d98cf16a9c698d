// Input: the one chain of event sources and the one reader of standard input. A key
// is asked of the sources in turn: the keystroke script while one is active, then the
// device's own keys (a window; plugged in by whoever starts the device), then the
// terminal (raw, one key at a time) or standard input. Further descriptors (a file
// watch) can be waited on in the same poll. The end of input is an event, handed to
// the reader like a key; nothing here ends the program.
#pragma once

#include <cstdio>
#include <vector>

#include "platform/key.h"
#include "platform/keyboard.h"
#include "platform/keystroke_script.h"

class Input;

// A source of keys below the keystroke script: a display's own keyboard, or a display
// that must do something while keys are awaited (show itself again after a resize).
// It leaves the chain by itself when it is destroyed.
class KeySource {
 public:
  KeySource() = default;
  KeySource(const KeySource&) = delete;
  KeySource& operator=(const KeySource&) = delete;
  virtual ~KeySource();

  // Called once each time a key is awaited below the script, before any waiting: a
  // display brings its picture up to date here.
  virtual void before_wait() {}
  // A key it has ready now, without waiting (typed text already received, a closed
  // display); Key::none() when it has none.
  virtual Key ready_key() { return Key(); }
  // True for a source that waits for its own keys itself (a window's events come from
  // its library, not from a descriptor): the chain then calls wait_key.
  virtual bool waits_by_itself() const { return false; }
  // Waits at most `milliseconds` (-1: as long as it takes) for a key of its own and
  // returns it; Key::none() when none came in time, or (waiting as long as it takes)
  // when it cannot wait at all.
  virtual Key wait_key(int /*milliseconds*/) { return Key(); }
  // A descriptor to wait on beside standard input (-1 for none); on_readable is called
  // when it is readable.
  virtual int descriptor() const { return -1; }
  virtual void on_readable() {}

 private:
  friend class Input;
  Input* input_ = nullptr;
};

// A key, or a watched descriptor that became readable.
struct InputEvent {
  enum class Kind { key, readable };
  Kind kind = Kind::key;
  Key key;
  int descriptor = -1;
};

class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  // Opens the keystroke script whose keys come first; false when it cannot be opened.
  bool open_script(const char* name) { return script_.open(name); }
  // True while a keystroke script supplies the keys.
  bool script_active() const { return script_.active(); }

  // Makes `source` the device's keys (null for none), in place of any before.
  void plug_device_keys(KeySource* source);

  // Waits on `descriptor` too in next_event, which reports it (once per call) while it
  // is readable; the caller reads it, and calls unwatch before closing it.
  void watch(int descriptor);
  void unwatch(int descriptor);

  // The next event: a key from the first source that has one, or a watched descriptor
  // that became readable. Waits as long as it takes. Once the input has ended (the end
  // of standard input with no window to type into, or a closed display) every further
  // call below the script returns that end at once, without waiting.
  InputEvent next_event(KeyRequest request = KeyRequest::key);
  // The next key, as next_event but without waiting on the watched descriptors.
  Key next_key(KeyRequest request = KeyRequest::key);
  // True once the input has ended (see next_event).
  bool ended() const { return end_.ends_input(); }

  // The keyboard, for a display that asks the terminal about itself at start-up.
  Keyboard& keyboard() { return keyboard_; }
  // Standard input as a stream, for a chart description read from it ("-"): the same
  // bytes the keys would come from, so it is read through here too.
  std::FILE* standard_input_stream() { return stdin; }

  // Back to the start state: no script, no device keys, no watched descriptors, not
  // ended (the keyboard keeps the terminal's mode).
  void reset();

 private:
  InputEvent from_sources(bool with_watched);
  InputEvent finish(Key key);

  KeystrokeScript script_;
  KeySource* device_ = nullptr;
  Keyboard keyboard_;
  bool keyboard_ended_ = false;  // standard input ended while a window still takes keys
  Key end_;                      // the end once the input has ended
  std::vector<int> watched_;
};

// The program's one Input. Standard input and the terminal's modes belong to the
// process, and a fatal error anywhere waits for its key through it, so it is the
// process's too: the one deliberate global of key reading.
Input& program_input();
