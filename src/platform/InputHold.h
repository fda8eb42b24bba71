#pragma once
// Holding the user's input back while the window thread waits with its windows painted.
#include <functional>

namespace platform {

// While one of these lives on the window thread (they nest), the user's input reaches no
// window and starts nothing, whichever loop lets events run meanwhile (a handler's DoEvents
// included): keys, mouse buttons, moves and the wheel, touches, the pointer entering and leaving
// windows, and the window system's request to close a window. The windows keep repainting and
// their timers keep running. What came is kept and handed to its windows in the order it came
// once the last hold has ended, at the next moment events run (DoEvents, a modal window's loop);
// input that arrives before all of it has been handed on queues behind it.
//
// Qt's own way, processing events without user input, sets the X server's input aside until
// the connection sees a further event, so input made then came late or not at all; here the
// events are let run in full and the input is kept above the windows.
class InputHold {
  public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // Runs work that the user asked for by a way other than a window's input (a click on the
    // notification-area icon): at once when no input is held or waiting to be handed on,
    // otherwise in its turn after that input.
    static void InTurn(std::function<void()> work);

  private:
    bool holding_;  // made on the window thread (elsewhere there is no input to hold)
};

}  // namespace platform
