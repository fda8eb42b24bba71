/*
 * Drives a real X server for tests: it reruns the current case under a private Xvfb and reaches
 * that server through xcb connections of its own to click, move the pointer, type, resize, ask a
 * window to close and read window properties. Events made this way come from the server, as a
 * user's would, not from Qt's own queue. Each helper opens its own connection, sends its requests,
 * waits with a round trip until the server has handled them, and disconnects. XTrayHost acts as a
 * notification area whose thread docks the icon, and XEventsTaken tells whether the application's
 * event loop has handled an X event since Send.
 */
#include "XServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace testing_support {

bool OnXServer() {
    // True only on Qt's xcb platform; the offscreen platform that main picks by default gives
    // false.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {
// An Xvfb of this test alone: -displayfd makes the server pick a free display and tell it.
class OwnXvfb {
  public:
    explicit OwnXvfb(const QString& program) {
        // -displayfd makes the server write the display number it chose to the pipe's write end.
        // The child closes the read end and the parent the write end, so the parent's read sees
        // end of file when the server ends without writing.
        int fds[2];
        if (::pipe(fds) != 0) return;
        const QByteArray exe = program.toLocal8Bit();
        const QByteArray fd = QByteArray::number(fds[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            ::execl(exe.constData(), "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp",
                    "-screen", "0", "1280x1024x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // A failed fork leaves display_ empty, which RerunCaseOnOwnXServer takes as "Xvfb did not
        // start".
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        // The server writes the display number once it accepts connections.
        QByteArray line;
        // Blocks until the server writes its number: "99\n" gives the display ":99", while a line
        // that is not a number leaves display_ empty.
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(fds[0]);
        bool ok = false;
        const int n = line.trimmed().toInt(&ok);
        if (ok) display_ = QStringLiteral(":%1").arg(n);
    }
    ~OwnXvfb() {
        // SIGTERM and then waitpid, so the server is gone and reaped before the destructor
        // returns.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const QString& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    QString display_;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// A connection of the test's own to the X server; closed when it goes.
class OwnConnection {
  public:
    // A null display name connects to the server named by DISPLAY, which in a rerun child is the
    // private Xvfb.
    OwnConnection() : c_(xcb_connect(nullptr, nullptr)) {}
    ~OwnConnection() {
        if (c_) xcb_disconnect(c_);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;
    // Null for a failed connection, so callers check this before sending any request.
    xcb_connection_t* get() const { return c_ && !xcb_connection_has_error(c_) ? c_ : nullptr; }
    // Returns once the server has handled every request sent before.
    void sync() const { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  private:
    xcb_connection_t* c_;
};

// A property name that no other program uses; a change of it on a window is what XEventsTaken
// watches for.
const char kTakenMark[] = "_ORVANE_TEST_EVENTS_TAKEN";

// One property of a window, read from the X server over a connection of the test's own.
QByteArray property(QWidget* w, const char* name, xcb_atom_t* typeOut = nullptr) {
    const quint32 id = XWindowOf(w);
    OwnConnection own;
    xcb_connection_t* c = own.get();
    QByteArray out;
    if (c) {
        const xcb_atom_t a = atom(c, name);
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        if (r && r->type != XCB_ATOM_NONE) {
            out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                             xcb_get_property_value_length(r));
            if (typeOut) *typeOut = r->type;
        }
        free(r);
    }
    return out;
}
}  // namespace

XServerRun RerunCaseOnOwnXServer() {
    XServerRun run;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        run.why = QStringLiteral("needs an X server, and Xvfb is not installed");
        return run;
    }
    // The private server lives only for this call: the child is waited for, then the Xvfb is
    // stopped when server goes out of scope.
    OwnXvfb server(xvfb);
    if (server.display().isEmpty()) {
        run.why = QStringLiteral("Xvfb did not start");
        return run;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // WAYLAND_DISPLAY is removed and the platform set to xcb, so the child's Qt uses the private
    // server and no other display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!testing_support::StartThisCaseAgain(child, env)) {
        run.why = QStringLiteral("the test program did not start again");
        return run;
    }
    child.waitForFinished(-1);
    run.ran = true;
    // -1 stands for a crash; why stays empty whenever the case ran.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return run;
}

quint32 XWindowOf(QWidget* w) {
    // The native ID of the top-level window; winId creates the native window when there is none
    // yet, and a null widget gives 0.
    return w ? quint32(w->window()->winId()) : 0;
}

quint32 XTransientFor(QWidget* w) {
    const QByteArray v = property(w, "WM_TRANSIENT_FOR");
    // A missing or shorter property gives 0; otherwise the first 4 bytes are the window ID, in the
    // byte order xcb delivers.
    if (v.size() < 4) return 0;
    quint32 id;
    std::memcpy(&id, v.constData(), 4);
    return id;
}

bool XClick(QWidget* w) {
    return w && XClickAt(w, w->rect().center());
}

bool XClickAt(QWidget* w, const QPoint& point) {
    // point is in w's own coordinates and is mapped to the screen; button 1 is the primary button.
    return w && XClickOnScreen(w->mapToGlobal(point), 1);
}

bool XClickOnScreen(const QPoint& at, int button) {
    OwnConnection c;
    if (!c.get()) return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c.get(), &xcb_test_id);
    if (!xtest || !xtest->present) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    // The pointer moves first, in root coordinates; press and release then come at that position,
    // since they name no window.
    xcb_test_fake_input(c.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(c.get(), XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    xcb_test_fake_input(c.get(), XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    // Returns once the server has handled the click; the application may still have its events
    // waiting.
    c.sync();
    return true;
}

bool XMovePointer(const QPoint& at) {
    OwnConnection c;
    if (!c.get()) return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c.get(), &xcb_test_id);
    if (!xtest || !xtest->present) return false;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    xcb_test_fake_input(c.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        int16_t(at.x()), int16_t(at.y()), 0);
    c.sync();
    return true;
}

namespace {
// Presses and releases the key of each key symbol through XTEST (with Shift where the keyboard
// has the symbol there); a symbol that no key gives is given to a spare key first.
bool pressKeys(const std::vector<xcb_keysym_t>& wanted) {
    OwnConnection own;
    xcb_connection_t* c = own.get();
    if (!c) return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Every keycode from the lowest to the highest is read at once: a range of 8 to 255 gives
    // count 248.
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!map) return false;
    const int per = map->keysyms_per_keycode;
    // The keymap is copied, per entries for each keycode, so the reply can be freed and spare keys
    // written into the copy.
    std::vector<xcb_keysym_t> syms(xcb_get_keyboard_mapping_keysyms(map),
                                   xcb_get_keyboard_mapping_keysyms(map) + per * count);
    free(map);
    // The key and column (0 plain, 1 with Shift) that give a keysym; -1 when none does.
    auto find = [&](xcb_keysym_t sym, int* column) {
        // Only columns 0 and 1 are searched, and the lowest matching keycode wins.
        for (int k = 0; k < count; ++k)
            for (int col = 0; col < std::min(per, 2); ++col)
                if (syms[size_t(k * per + col)] == sym) {
                    *column = col;
                    return first + k;
                }
        return -1;
    };
    int column = 0;
    const int shift = find(0xffe1, &column);  // Shift_L
    // Without that key no symbol in column 1 can be typed, so the call fails before typing
    // anything.
    if (shift < 0) return false;
    auto key = [&](int code, bool down) {
        xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(code),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    for (const xcb_keysym_t sym : wanted) {
        int code = find(sym, &column);
        if (code < 0) {
            // A key that gives nothing yet gets the character, in both columns. Each character
            // keeps a key of its own, so that keys already typed keep their meaning.
            int spare = -1;
            // Looks from the highest keycode down for a key whose every column is 0, NoSymbol.
            for (int k = count - 1; k >= 0 && spare < 0; --k) {
                bool empty = true;
                for (int col = 0; col < per; ++col)
                    empty = empty && syms[size_t(k * per + col)] == 0;
                if (empty) spare = k;
            }
            if (spare < 0) return false;
            std::vector<xcb_keysym_t> mapped(size_t(per), 0);
            mapped[0] = sym;
            if (per > 1) mapped[1] = sym;
            xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(first + spare), uint8_t(per),
                                        mapped.data());
            // The local copy gets the change too, so a later symbol of the same call finds this
            // key and does not take another spare.
            std::copy(mapped.begin(), mapped.end(), syms.begin() + spare * per);
            code = first + spare;
            column = 0;
            // The new mapping must be in the server before the key is pressed.
            own.sync();
        }
        // A symbol found in column 1, such as '!' where the keymap puts it on the '1' key, has
        // Shift held around its press and release.
        if (column == 1) key(shift, true);
        key(code, true);
        key(code, false);
        if (column == 1) key(shift, false);
        // Each symbol's events are handled by the server before the next symbol is looked up.
        own.sync();
    }
    return true;
}
}  // namespace

bool XType(const QString& text) {
    std::vector<xcb_keysym_t> syms;
    // Printable ASCII and Latin-1 from 0xA0 are their own keysyms; any other character takes X's
    // Unicode keysym form: the euro sign, U+20AC, becomes 0x010020AC.
    for (const uint ch : text.toUcs4())
        syms.push_back((ch >= 0x20 && ch <= 0x7e) || (ch >= 0xa0 && ch <= 0xff)
                           ? xcb_keysym_t(ch)
                           : xcb_keysym_t(0x01000000 | ch));
    return pressKeys(syms);
}

bool XKeys(const QList<quint32>& keysyms) {
    // Keysyms go through as given, for keys such as Return that no character stands for.
    return pressKeys(std::vector<xcb_keysym_t>(keysyms.begin(), keysyms.end()));
}

bool XCloseRequest(QWidget* w) {
    OwnConnection own;
    xcb_connection_t* c = own.get();
    if (!c || !w) return false;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = XWindowOf(w);
    // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW, as a window manager sends when the user
    // closes a window; it goes straight to the window with no event mask.
    e.type = atom(c, "WM_PROTOCOLS");
    e.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    own.sync();
    return true;
}

bool XResizeWindow(QWidget* w, int widthPx, int heightPx) {
    OwnConnection c;
    if (!c.get() || !w) return false;
    const uint32_t size[] = {uint32_t(widthPx), uint32_t(heightPx)};
    // Width and height are set on the top-level X window directly, past Qt; the sync returns once
    // the server has handled the request.
    xcb_configure_window(c.get(), XWindowOf(w), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    c.sync();
    return true;
}

// The notification area: a small window in the screen's bottom-right corner that owns the
// _NET_SYSTEM_TRAY_S selection of its screen, with a thread that answers dock requests.
class XTrayHost::Host {
  public:
    static constexpr int kSize = 22;  // the icon's side, as panels give it

    Host() {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        // Any failure here leaves ready_ false and no thread running; the destructor still closes
        // what was opened.
        if (!c_ || xcb_connection_has_error(c_) || ::pipe(stop_) != 0) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        // Steps to the screen that xcb_connect reported for the display.
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        const xcb_screen_t* screen = it.data;
        // The bottom-right corner: a 1280x1024 screen gives (1258, 1002).
        at_ = QPoint(screen->width_in_pixels - kSize, screen->height_in_pixels - kSize);
        area_ = xcb_generate_id(c_);
        // The values follow the bit order of the mask: background, override-redirect (a window
        // manager leaves the window alone), then the events to receive.
        const uint32_t values[] = {
            screen->black_pixel, 1,
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, area_, screen->root, int16_t(at_.x()),
                          int16_t(at_.y()), kSize, kSize, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c_, area_);
        const QByteArray selectionName = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
        const xcb_atom_t selection = atom(c_, selectionName.constData());
        opcode_ = atom(c_, "_NET_SYSTEM_TRAY_OPCODE");
        xembed_ = atom(c_, "_XEMBED");
        xcb_set_selection_owner(c_, area_, selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        // Ownership is checked with a round trip; if another client holds the selection, the host
        // stays not ready.
        const bool owned = owner && owner->owner == area_;
        free(owner);
        if (!owned) return;
        // Clients that look for a notification area learn that there is one now.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = screen->root;
        e.type = atom(c_, "MANAGER");
        e.data.data32[0] = XCB_CURRENT_TIME;
        e.data.data32[1] = selection;
        e.data.data32[2] = area_;
        xcb_send_event(c_, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
        // The thread starts only after setup is done, and ready_ is set only when it did.
        thread_ = std::thread([this] { run(); });
        ready_ = true;
    }
    ~Host() {
        if (thread_.joinable()) {
            const char c = 'x';
            (void)!::write(stop_[1], &c, 1);
            thread_.join();
        }
        for (int fd : stop_)
            if (fd >= 0) ::close(fd);
        if (c_) xcb_disconnect(c_);
    }
    bool ready() const { return ready_; }
    xcb_window_t icon() const { return icon_; }
    xcb_window_t area() const { return area_; }
    QPoint at() const { return at_; }

  private:
    void run() {
        // Waits on both the X connection and the stop pipe. Events xcb has already queued are
        // drained before each poll, since poll does not see data xcb has already read.
        pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                handle(e);
                free(e);
            }
            if (xcb_connection_has_error(c_)) return;
            // EINTR means poll again; any other poll error, a connection error or a stop byte ends
            // the thread.
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
        }
    }
    // A request to dock (opcode 0): the icon goes into the area and is told it is embedded
    // (XEMBED_EMBEDDED_NOTIFY).
    void handle(const xcb_generic_event_t* e) {
        // The top bit marks events sent by another client, so it is masked off and a sent client
        // message counts too.
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return;
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        // data32[1] is the tray opcode, and only 0 (dock) is handled; data32[2] carries the icon
        // window.
        if (m->type != opcode_ || m->data.data32[1] != 0) return;
        const xcb_window_t icon = m->data.data32[2];
        xcb_reparent_window(c_, icon, area_, 0, 0);
        const uint32_t size[] = {kSize, kSize};
        xcb_configure_window(c_, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_map_window(c_, icon);
        xcb_client_message_event_t n{};
        n.response_type = XCB_CLIENT_MESSAGE;
        n.format = 32;
        n.window = icon;
        n.type = xembed_;
        n.data.data32[0] = XCB_CURRENT_TIME;
        n.data.data32[1] = 0;  // XEMBED_EMBEDDED_NOTIFY
        // data32[3] names the embedder, the area.
        n.data.data32[3] = area_;
        xcb_send_event(c_, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
        // Atomic because IconShown reads it on the test's thread while this thread writes it.
        icon_ = icon;
    }

    xcb_connection_t* c_ = nullptr;
    int stop_[2] = {-1, -1};
    QPoint at_;
    xcb_window_t area_ = 0;
    xcb_atom_t opcode_ = XCB_ATOM_NONE, xembed_ = XCB_ATOM_NONE;
    std::atomic<xcb_window_t> icon_{0};
    bool ready_ = false;
    std::thread thread_;
};

XTrayHost::XTrayHost() : host_(new Host) {
    ready_ = host_->ready();
}

XTrayHost::~XTrayHost() {
    delete host_;
}

// Shown means the server reports the icon viewable, that is mapped with all its ancestors, the
// area among them, mapped too.
bool XTrayHost::IconShown() const {
    OwnConnection c;
    const xcb_window_t icon = host_->icon();
    if (!c.get() || !icon) return false;
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), icon), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return shown;
}

QPoint XTrayHost::IconCenter() const {
    // The area comes above the windows mapped since, so that a click there reaches the icon.
    OwnConnection c;
    if (c.get()) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c.get(), host_->area(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
        c.sync();
    }
    // The area's centre, where the icon sits after it was docked at (0, 0) at the area's size:
    // (1258, 1002) plus (11, 11) gives (1269, 1013).
    return host_->at() + QPoint(Host::kSize / 2, Host::kSize / 2);
}

// Watches the application's X events for a PropertyNotify of the mark atom and never consumes an
// event.
class XEventsTaken::Filter : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && mark != XCB_ATOM_NONE &&
            reinterpret_cast<const xcb_property_notify_event_t*>(e)->atom == mark)
            taken = true;
        // false lets every event go on to Qt.
        return false;
    }
    xcb_atom_t mark = XCB_ATOM_NONE;
    bool taken = false;
};

XEventsTaken::XEventsTaken() : filter_(new Filter) {
    // Installed for the object's whole life; it sees an event only when the application's event
    // loop handles it.
    QCoreApplication::instance()->installNativeEventFilter(filter_);
}

XEventsTaken::~XEventsTaken() {
    QCoreApplication::instance()->removeNativeEventFilter(filter_);
    delete filter_;
}

bool XEventsTaken::Send(QWidget* w) {
    OwnConnection c;
    if (!c.get() || !w) return false;
    // taken is reset before the property changes, so only a notification that comes after this
    // Send counts.
    filter_->taken = false;
    filter_->mark = atom(c.get(), kTakenMark);
    const uint32_t value = 1;
    // Written through another connection; Qt's connection gets the PropertyNotify only if it
    // selected property changes on that window, and taken turns true once the event loop has
    // handled it.
    xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, XWindowOf(w), filter_->mark,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    c.sync();
    return true;
}

bool XEventsTaken::Taken() const {
    return filter_->taken;
}

QString XWindowTitle(QWidget* w) {
    QByteArray v = property(w, "_NET_WM_NAME");
    // _NET_WM_NAME comes first; when it is missing, WM_NAME is read instead and decoded as UTF-8
    // too.
    if (v.isEmpty()) v = property(w, "WM_NAME");
    return QString::fromUtf8(v);
}

}  // namespace testing_support
