// The sign-in window while a lookup waits for an account server that trickles its reply: the
// window repaints, Esc and the Cancel button cancel the sign-in at once, and no other key starts
// anything.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <thread>

#include "../support/TestSupport.h"
#include "WaitingSignIn.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "signin/Login.h"
#include "signin/SignIn.h"
#include "signin/WebRequest.h"

using namespace testing_support;

namespace {
// An HTTP server on loopback that answers each request with its head and then one byte of the
// body every 20 ms, for as long as the client stays. It counts the requests and notes when a
// client has gone.
class TricklingServer {
  public:
    TricklingServer() {
        listen_ = testing_support::ListenOnLoopback(4, &port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~TricklingServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    QString host() const { return QString("http://127.0.0.1:%1").arg(port_); }
    int requests() const { return requests_; }
    bool clientGone() const { return gone_; }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            QByteArray request;
            char buf[4096];
            while (!request.contains("\r\n\r\n") && !stop_) {
                pollfd r{c, POLLIN, 0};
                if (::poll(&r, 1, 20) <= 0) continue;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, n);
            }
            ++requests_;
            const QByteArray head =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n";
            bool open = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
            while (open && !stop_) {
                pollfd r{c, POLLIN, 0};
                // The client closing makes the socket readable with nothing to read.
                if (::poll(&r, 1, 20) > 0 && ::recv(c, buf, sizeof buf, MSG_DONTWAIT) <= 0) break;
                open = ::send(c, "x", 1, MSG_NOSIGNAL) == 1;
            }
            ::close(c);
            gone_ = true;
        }
    }

    int listen_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false}, gone_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Signs in with Enter against the server; once the lookup waits at the server (and only then),
// the window is asked to repaint, and when it has, act runs.
signin_test::WaitingSignIn signInAndThen(TricklingServer& server,
                                         const std::function<void()>& act) {
    platform::CreateOwnerOnlyFolder(DataFolder());
    WriteFile(DataFolder() + "/service.ini",
              ("[Service]\nAccountServer=" + server.host() + "\nLookupHost=" + server.host() + "\n")
                  .toUtf8());
    InstallWebClientDefaults();
    SetProductTitles();
    Login->ResetWebClient();
    return signin_test::SignInAndWhileWaiting(
        "ann", "pw-€", [&] { return server.requests() == 1 && !server.clientGone(); }, act);
}
}  // namespace

// Esc or a click on Cancel while the account lookup trickles: the lookup is given up at once
// (long before its 30 s timeout), no second lookup and no message follow, and Cancel does what
// it does at the first sign-in: it ends the program. Other keys (Enter again) start nothing.
TEST(LookupWait, TheWindowRepaintsAndEscOrCancelEndTheWait) {
    for (const signin_test::CancelWay& c : signin_test::CancelWays()) {
        SCOPED_TRACE(c.what);
        TricklingServer server;
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueueAnswer(0);  // a message would be answered, not waited on
        const int before = EndRequests();
        const signin_test::WaitingSignIn run = signInAndThen(server, c.act);
        EXPECT_TRUE(run.paintedWhileWaiting);
        EXPECT_TRUE(run.onlyCancelLive);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(EndRequests(), before + 1);
        EXPECT_EQ(server.requests(), 1) << "no lookup after the cancel";
        EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty())
            << MesgBoxForm::AnsweredTexts().join('|').toStdString();
        EXPECT_LT(run.ms, 15000) << "the lookup's own timeout is 30 s";
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientGone(); }, 5000));
        MesgBoxForm::QueuedAnswers().clear();
    }
}
