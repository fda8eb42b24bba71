#pragma once
// Holding the user's input back while the window thread waits with its windows painted.
#include <QEventLoop>
#include <QString>
#include <cstddef>
#include <functional>

namespace platform {

// While one of these lives on the window thread (they nest), the user's input reaches no
// window and starts nothing, whichever loop lets events run meanwhile (a handler's DoEvents
// included): keys, mouse buttons, moves and the wheel, touches, the pointer entering and leaving
// windows, and the window system's request to close a window (the window manager's close box,
// Alt+F4). The windows keep repainting and their timers keep running. What came is kept and
// handed to its windows in the order it came once the last hold has ended, where the same input
// made then would be delivered: at the next moment events run with the user's input (DoEvents, a
// modal window's loop, the main loop), never in a loop that runs events without it
// (ProcessEventsWithoutInput), and not to a window that is switched off (a command at work
// disables its window and enables it again when it is done): the event and all after it wait
// until that window is on again. A window that is still off when a loop that waits for input runs
// (the main loop, a modal window's) gets its events there, as it would get the same input made
// then. Input that arrives before all of it has been handed on queues behind it.
//
// Kept input acts as the same input made without a wait: each event is handed on only once the
// handler of the one before it has returned, unless that handler opened a modal window or a
// pop-up menu, whose loop then takes the rest as it would have taken the input itself. A mouse
// event goes to the widget it was made on, at the same place in it, also when the window was
// resized or laid out anew meanwhile. Each event goes to what would take the same input made
// as it is handed on:
// - a key (press or release) goes where the keyboard is: to the newest window that kept input
//   opened meanwhile and that takes the keyboard (a modal window, a message box, a window shown
//   with activation; not a pop-up menu, not one shown without activation), once the window
//   system has made it the active one (as a person types into a window once it has come up;
//   after a second at most it gets the key all the same); else to the window it was typed in;
//   from a window that a modal window blocks, to that modal window. An open pop-up menu takes
//   keys from any window (its accelerators, the arrows, Enter, Esc), as Qt hands them to it;
// - a mouse button, the wheel, a touch, a tablet pen and the pointer entering go to their window
//   and are refused, as Qt refuses the same input made then, when a modal window blocks it and
//   no pop-up menu is open; with a pop-up menu open Qt hands them to the menu (a click beside it
//   closes it, and goes no further);
// - the window system's request to close a window goes to it, refused when a modal window
//   blocks it (as Qt refuses it).
// What Qt asks of itself meanwhile is never taken for the user's input: the closing of a pop-up
// menu (an item chosen, Esc, a click beside it, a modal window that shows) or of any window the
// program closes, a window's activation. Qt delivers its own close at once from inside the call,
// marked spontaneous at the window as the window system's request is; only at the widget do the
// two differ (the window system's request comes spontaneous, Qt's own plainly), and only there is
// a close request kept.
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

    // Runs work that the user asked for by a click on the notification-area icon: at once when
    // no input is held, dropped or waiting to be handed on, and when the handler of a kept event
    // asks for it as that event is handed on (the icon's click is input of a window of its own,
    // kept in its place); otherwise in its turn after the kept input. Dropped while input is
    // dropped.
    static void InTurn(std::function<void()> work);

    // At most this many events are kept (and works in turn): far more than a person makes during
    // the waits that keep input (a few seconds each), and bounded whatever comes. What comes
    // beyond is dropped: the desktop's bell sounds at the first event dropped and at each key,
    // button or wheel press, close request or notification-area click dropped after it, and one
    // trace line (through the writer set here; the program's trace file) says that input was
    // dropped, until all that was kept has been handed on or dropped.
    static constexpr std::size_t kMaxKept = 65536;
    static void SetTraceWriter(std::function<void(const QString& line)> writer);
    // How many events (and works in turn) are kept and not yet handed on (tests).
    static std::size_t Pending();

  private:
    bool holding_;  // made on the window thread (elsewhere there is no input to hold)
};

// Runs the pending events that are not the user's input, as QCoreApplication::processEvents
// with QEventLoop::ExcludeUserInputEvents does (more may be left out as well). Input made
// meanwhile stays with the window system until a loop takes input, and kept input waits alike:
// none of it is handed on in here. Every loop of the window thread that leaves the user's input
// out runs through this.
void ProcessEventsWithoutInput(QEventLoop::ProcessEventsFlags alsoLeftOut = {});

// While one of these lives on the window thread, the user's input is thrown away: what is kept
// and not yet handed on is dropped when it begins, and what comes while it lives is dropped as
// it comes (the window system's close requests and notification-area clicks included). The
// windows keep repainting. A command whose step failed after a wait that ran out uses it until
// the user has been told.
class InputDrop {
  public:
    InputDrop();
    ~InputDrop();
    InputDrop(const InputDrop&) = delete;
    InputDrop& operator=(const InputDrop&) = delete;

  private:
    bool dropping_;
};

}  // namespace platform
