// Start-up: from starting the client's program to its sign-in window shown on the display,
// beside the same for a plain Qt window with the sign-in window's content (a drawn background
// with text, two labels, two fields, two check boxes, three buttons; this program started with
// --plain-sign-in-window) and for a bare Qt Widgets window (--bare-window), in the same run,
// rounds interleaved. A window counts as shown when the X server maps it; the peak memory of
// each process at that moment is read as well. The first window each program maps must be its
// own (its _NET_WM_PID is the started process) and carry its title: for the client, the
// caption of its sign-in window. Any other window (an empty one, a message) fails the round
// and the program ends with status 1. Needs a display:
//
//   xvfb-run -a build/bench/StartupBench [rounds [program]]
//
// A program named after the rounds is timed in the client's place (to see the check refuse a
// program that maps some other window).
// Prints, from the medians of the rounds:
//   ratio: startup                             client / plain window with the sign-in content
//   ratio: startup-vs-bare-window              client / bare window
//   ratio: startup-peak-memory                 client / plain window with the sign-in content
//   ratio: startup-peak-memory-vs-bare-window  client / bare window
// The plain window is the fair peer: a window that shows text pays for loading fonts, which
// the bare one does not.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The titles of the first windows the three programs map.
const char* const kSignInTitle = "Orvane for Quillmere - Zazavez Azivizo";
const char* const kBareTitle = "bare";
const char* const kPlainTitle = "plain sign-in";

int BareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QString::fromLatin1(kBareTitle));
    w.resize(400, 300);
    w.show();
    return app.exec();
}

int PlainSignInWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w(nullptr, Qt::FramelessWindowHint);
    w.setWindowTitle(QString::fromLatin1(kPlainTitle));
    w.resize(488, 295);
    QPixmap background(480, 295);
    background.fill(QColor(246, 246, 246));
    {
        QPainter p(&background);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 0, 57);
        band.setColorAt(0, QColor(0x5B, 0x9B, 0xE6));
        band.setColorAt(1, QColor(0x1C, 0x4C, 0x8E));
        p.fillRect(0, 0, 480, 57, band);
        QFont title(QStringLiteral("DejaVu Sans"));
        title.setBold(true);
        title.setPixelSize(17);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QPointF(56, 27), QStringLiteral("Sign-in window"));
        title.setPixelSize(12);
        p.setFont(title);
        p.setPen(QColor(0x1C, 0x4C, 0x8E));
        p.drawText(QPointF(72, 84), QStringLiteral("Sign in to your backup account"));
    }
    QLabel back(&w);
    back.setPixmap(background);
    QLabel user(QStringLiteral("Username/Email address"), &w),
        password(QStringLiteral("Password"), &w);
    user.move(72, 106);
    password.move(140, 138);
    QLineEdit name(&w), secret(&w);
    name.setGeometry(194, 105, 247, 20);
    secret.setGeometry(194, 137, 247, 20);
    secret.setEchoMode(QLineEdit::Password);
    QCheckBox ssl(QStringLiteral("SSL Encryption"), &w);
    QCheckBox remember(QStringLiteral("Remember Username/Email address and Password"), &w);
    ssl.move(194, 178);
    remember.move(194, 200);
    QPushButton ok(QStringLiteral("&Login"), &w), cancel(QStringLiteral("&Cancel"), &w),
        settings(QStringLiteral("&Settings"), &w);
    ok.setGeometry(194, 240, 73, 23);
    cancel.setGeometry(275, 240, 73, 23);
    settings.setGeometry(356, 240, 73, 23);
    w.show();
    return app.exec();
}

// The peak resident size of a process in kilobytes (VmHWM), 0 when it cannot be read.
long PeakKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

struct Sample {
    double ms = -1;
    long peakKb = 0;
    pid_t pid = 0;
    // The window mapped: its title and the process it names as its own (-1: none).
    std::string title;
    long windowPid = -1;
};

class XDisplay {
  public:
    XDisplay() {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        netWmName_ = atom("_NET_WM_NAME");
        netWmPid_ = atom("_NET_WM_PID");
        utf8_ = atom("UTF8_STRING");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
        ok_ = true;
    }
    ~XDisplay() {
        if (conn_) xcb_disconnect(conn_);
    }
    bool ok() const { return ok_; }

    // Starts the program and waits until it maps its first top-level window.
    Sample Launch(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        drain();
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        Sample s;
        pid_t pid = 0;
        const auto start = Clock::now();
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return s;
        s.pid = pid;
        const int fd = xcb_get_file_descriptor(conn_);
        const auto deadline = start + std::chrono::seconds(60);
        while (Clock::now() < deadline && s.ms < 0) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
                if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY && s.ms < 0) {
                    s.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                    s.peakKb = PeakKb(pid);
                    describe(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window, s);
                }
                std::free(ev);
            }
            if (s.ms >= 0) break;
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 100);
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return s;
    }

  private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return a;
    }
    // The value of a property of a window, as bytes; empty when it has none of that type.
    std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, name, type, 0, 1024), nullptr);
        std::string value;
        if (r && r->type == type)
            value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         size_t(xcb_get_property_value_length(r)));
        std::free(r);
        return value;
    }
    // Fills in the title and owning process of the window mapped. Under a window manager the
    // window mapped on the root is the manager's frame: the program's window is then the first
    // window below it that has a title.
    void describe(xcb_window_t w, Sample& s, int depth = 0) {
        std::string title = property(w, netWmName_, utf8_);
        if (title.empty()) title = property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        if (!title.empty() || depth == 3) {
            s.title = title;
            const std::string pid = property(w, netWmPid_, XCB_ATOM_CARDINAL);
            if (pid.size() == 4) s.windowPid = *reinterpret_cast<const uint32_t*>(pid.data());
            return;
        }
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(conn_, xcb_query_tree(conn_, w), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && s.windowPid < 0; ++i)
            describe(children[i], s, depth + 1);
        std::free(tree);
    }
    void drain() {
        xcb_flush(conn_);
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) std::free(ev);
    }
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE, netWmPid_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

// The machine's load averages over 1, 5 and 15 minutes.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    if (!(in >> a >> b >> c)) return "unknown";
    return a + " " + b + " " + c;
}

// Whether the sample's window is the one the program should have mapped first: its own, with
// the given title. Says what was mapped instead when it is not.
bool MappedItsWindow(const Sample& s, const char* program, const char* title) {
    if (s.ms < 0) return true;  // nothing mapped: told by the caller
    if (s.windowPid == long(s.pid) && s.title == title) return true;
    std::fprintf(stderr,
                 "CHECK FAILED: %s: the first window mapped is titled \"%s\" and belongs to "
                 "process %ld, not the window \"%s\" of the started process %d\n",
                 program, s.title.c_str(), s.windowPid, title, int(s.pid));
    return false;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return BareWindow(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--plain-sign-in-window") == 0)
        return PlainSignInWindow(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string loadAtStart = LoadAverage();

    XDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "StartupBench needs a display: run it under xvfb-run -a.\n");
        return 1;
    }
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path client =
        argc > 2 ? fs::path(argv[2]) : self.parent_path().parent_path() / "OrvaneQMRestore_100";
    if (!fs::exists(client)) {
        std::fprintf(stderr, "The client %s is not built.\n", client.c_str());
        return 1;
    }
    // The client in a program folder of its own, with a lock folder of its own.
    char tmpl[] = "/tmp/startup-bench-XXXXXX";
    const fs::path work = ::mkdtemp(tmpl);
    const fs::path program = work / "program", runtime = work / "runtime";
    fs::create_directories(program);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    fs::copy_file(client, program / "OrvaneQMRestore_100");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());

    const std::vector<std::string> clientArgs = {(program / "OrvaneQMRestore_100").string()};
    const std::vector<std::string> bareArgs = {self.string(), "--bare-window"};
    const std::vector<std::string> plainArgs = {self.string(), "--plain-sign-in-window"};
    // Each start's first window, checked: the sign-in window for the client.
    bool wrongWindow = false;
    auto checked = [&](const Sample& c, const Sample& b, const Sample& p) {
        const bool ok = MappedItsWindow(c, "client", kSignInTitle) &
                        MappedItsWindow(b, "bare window", kBareTitle) &
                        MappedItsWindow(p, "plain sign-in window", kPlainTitle);
        wrongWindow |= !ok;
        return ok;
    };
    // One start of each first: the client makes its data folder, and both warm the caches.
    {
        const Sample c = display.Launch(clientArgs, env);
        const Sample b = display.Launch(bareArgs, env);
        const Sample p = display.Launch(plainArgs, env);
        checked(c, b, p);
    }

    std::vector<double> clientMs, bareMs, plainMs, clientKb, bareKb, plainKb;
    for (int r = 0; r < rounds; ++r) {
        const Sample c = display.Launch(clientArgs, env);
        const Sample b = display.Launch(bareArgs, env);
        const Sample p = display.Launch(plainArgs, env);
        if (!checked(c, b, p)) {
            std::fprintf(stderr, "round %d: a program mapped another window than its own\n", r + 1);
            continue;
        }
        if (c.ms < 0 || b.ms < 0 || p.ms < 0) {
            std::fprintf(stderr, "round %d: a window was not shown within a minute\n", r + 1);
            continue;
        }
        std::printf(
            "round %d: client %.1f ms %ld kB, plain sign-in window %.1f ms %ld kB, bare "
            "window %.1f ms %ld kB\n",
            r + 1, c.ms, c.peakKb, p.ms, p.peakKb, b.ms, b.peakKb);
        clientMs.push_back(c.ms);
        bareMs.push_back(b.ms);
        plainMs.push_back(p.ms);
        clientKb.push_back(double(c.peakKb));
        bareKb.push_back(double(b.peakKb));
        plainKb.push_back(double(p.peakKb));
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    if (clientMs.empty()) return 1;
    std::printf(
        "\nmedians: client %.1f ms %.0f kB, plain sign-in window %.1f ms %.0f kB, bare "
        "window %.1f ms %.0f kB\n",
        Median(clientMs), Median(clientKb), Median(plainMs), Median(plainKb), Median(bareMs),
        Median(bareKb));
    std::printf("ratio: startup %.3f\n", Median(clientMs) / Median(plainMs));
    std::printf("ratio: startup-vs-bare-window %.3f\n", Median(clientMs) / Median(bareMs));
    if (Median(plainKb) > 0)
        std::printf("ratio: startup-peak-memory %.3f\n", Median(clientKb) / Median(plainKb));
    if (Median(bareKb) > 0)
        std::printf("ratio: startup-peak-memory-vs-bare-window %.3f\n",
                    Median(clientKb) / Median(bareKb));
    std::printf("load average: %s at the start, %s at the end\n", loadAtStart.c_str(),
                LoadAverage().c_str());
    return wrongWindow ? 1 : 0;
}
