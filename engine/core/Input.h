#pragma once
#include <set>
#include <string>

namespace Engine {

// The keys the app hears. Back is the phone's back key and the keyboard's Escape; ShiftTab is Tab
// with Shift held (the focus moves backwards). The numbers are the browser page's too.
enum class Key { Back, Enter, Tab, Backspace, Up, Down, Left, Right, Space, ShiftTab };

// Key state per frame. The host queues presses between frames; a key pressed before a frame is
// "down" during that whole frame.
class Input {
public:
    void QueueKeyDown(Key k) { queuedDown_.insert(k); }
    void QueueKeyUp(Key k) { queuedUp_.insert(k); }

    bool GetKeyDown(Key k) const { return down_.count(k) > 0; }
    bool GetKey(Key k) const { return held_.count(k) > 0; }
    bool GetKeyUp(Key k) const { return up_.count(k) > 0; }
    // Takes a press for this frame: nothing after this sees the key down.
    void ConsumeKeyDown(Key k) { down_.erase(k); }

    // Called by the runtime at the start and the end of each frame.
    void BeginFrame() {
        down_ = std::move(queuedDown_);
        up_ = std::move(queuedUp_);
        queuedDown_.clear();
        queuedUp_.clear();
        for (Key k : down_) held_.insert(k);
        for (Key k : up_) held_.erase(k);
        hadInput_ = !down_.empty() || !up_.empty();
    }
    void EndFrame() {
        down_.clear();
        up_.clear();
    }

    // Keys queued for the next frame; keys seen by the frame just run.
    bool hasQueued() const { return !queuedDown_.empty() || !queuedUp_.empty(); }
    bool hadInput() const { return hadInput_; }

private:
    bool hadInput_ = false;
    std::set<Key> queuedDown_, queuedUp_, down_, up_, held_;
};

}  // namespace Engine
