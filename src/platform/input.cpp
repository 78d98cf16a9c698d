#include "platform/input.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>

namespace {

// How often a source that waits by itself (a window) lets the descriptors be looked at.
constexpr int kSharedWaitMilliseconds = 40;

}  // namespace

KeySource::~KeySource() {
  if (input_) input_->plug_device_keys(nullptr);
}

Input::~Input() {
  plug_device_keys(nullptr);
}

void Input::plug_device_keys(KeySource* source) {
  if (device_) device_->input_ = nullptr;
  device_ = source;
  if (device_) {
    if (device_->input_ && device_->input_ != this) device_->input_->plug_device_keys(nullptr);
    device_->input_ = this;
  }
}

void Input::watch(int descriptor) {
  if (std::find(watched_.begin(), watched_.end(), descriptor) == watched_.end())
    watched_.push_back(descriptor);
}

void Input::unwatch(int descriptor) {
  watched_.erase(std::remove(watched_.begin(), watched_.end(), descriptor), watched_.end());
}

void Input::reset() {
  script_.close();
  plug_device_keys(nullptr);
  watched_.clear();
  keyboard_ended_ = false;
  end_ = Key();
}

InputEvent Input::next_event(KeyRequest request) {
  if (script_.active()) {
    Key key = script_.next(request);
    if (!key.is_none()) return {InputEvent::Kind::key, std::move(key), -1};
  }
  return from_sources(true);
}

Key Input::next_key(KeyRequest request) {
  if (script_.active()) {
    Key key = script_.next(request);
    if (!key.is_none()) return key;
  }
  return from_sources(false).key;
}

InputEvent Input::finish(Key key) {
  if (key.ends_input()) end_ = key;
  return {InputEvent::Kind::key, std::move(key), -1};
}

// The sources below the script, in their order. Standard input is read directly when
// nothing else is waited on, exactly as a plain keyboard read; otherwise everything
// waits in one poll, or, beside a source that waits by itself, in turns.
InputEvent Input::from_sources(bool with_watched) {
  if (ended()) return {InputEvent::Kind::key, end_, -1};
  KeySource* const device = device_;
  if (device) device->before_wait();
  std::vector<pollfd> fds;
  for (;;) {
    if (device) {
      Key key = device->ready_key();
      if (!key.is_none()) return finish(std::move(key));
    }
    if (keyboard_.byte_pending()) return finish(keyboard_.read_key());

    const bool device_waits = device && device->waits_by_itself();
    // Beside a window, standard input counts while it lasts and while reading it
    // would not stop the program; otherwise it is where the keys come from.
    const bool keyboard_watched =
        device_waits ? !keyboard_ended_ && keyboard_.readable_by_this_job() : true;
    const int device_descriptor = device ? device->descriptor() : -1;
    fds.clear();
    if (keyboard_watched) fds.push_back({Keyboard::kDescriptor, POLLIN, 0});
    if (device_descriptor >= 0) fds.push_back({device_descriptor, POLLIN, 0});
    if (with_watched)
      for (int fd : watched_) fds.push_back({fd, POLLIN, 0});

    int timeout = -1;
    if (device_waits) {
      const bool alone = fds.empty();
      Key key = device->wait_key(alone ? -1 : kSharedWaitMilliseconds);
      if (!key.is_none()) return finish(std::move(key));
      // A source that cannot wait leaves the keys to standard input.
      if (alone) return finish(keyboard_.read_key());
      timeout = 0;
    } else if (fds.size() == 1 && keyboard_watched) {
      return finish(keyboard_.read_key());
    }

    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR || !keyboard_watched || device_waits) continue;
      return finish(keyboard_.read_key());
    }
    if (ready == 0) continue;
    size_t at = 0;
    const short keyboard_events = keyboard_watched ? fds[at++].revents : 0;
    if (device_descriptor >= 0 && fds[at++].revents) device->on_readable();
    if (keyboard_events) {
      if (device_waits && (keyboard_events & POLLNVAL)) {
        keyboard_ended_ = true;
      } else {
        Key key = keyboard_.read_key();
        if (!(device_waits && key.ends_input())) return finish(std::move(key));
        keyboard_ended_ = true;  // the window goes on alone
      }
    }
    for (; at < fds.size(); ++at)
      if (fds[at].revents) return {InputEvent::Kind::readable, Key(), fds[at].fd};
  }
}

Input& program_input() {
  static Input input;
  return input;
}
