// The stored proxy in use: the sign-in's lookups go through a loopback proxy written for the
// test, which records each request line (a CONNECT for an HTTPS host) and the proxy
// credentials, with and without authentication, and a proxy saved after a failed sign-in is
// used at once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

#include "../support/TestSupport.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "signin/Login.h"
#include "signin/Proxysetting.h"
#include "signin/SignIn.h"
#include "signin/WebRequest.h"

using namespace testing_support;

namespace {

// An HTTP proxy on loopback: it answers every request itself (an empty page for a plain
// request, a refusal for a CONNECT) and keeps what it was asked.
class LoopbackProxy {
  public:
    struct Seen {
        QByteArray requestLine;
        QByteArray authorization;  // the Proxy-Authorization value, "" when none came
    };

    LoopbackProxy() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackProxy() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }
    QList<Seen> seen() {
        std::lock_guard<std::mutex> lock(m_);
        return seen_;
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;  // looks at the stop flag between waits
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            QByteArray in;
            char buf[4096];
            while (!in.contains("\r\n\r\n")) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 10000) <= 0) break;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                in.append(buf, int(n));
            }
            Seen s;
            const QList<QByteArray> lines = in.split('\n');
            if (!lines.isEmpty()) s.requestLine = lines.first().trimmed();
            for (const QByteArray& l : lines)
                if (l.toLower().startsWith("proxy-authorization:"))
                    s.authorization = l.mid(20).trimmed();
            {
                std::lock_guard<std::mutex> lock(m_);
                seen_.append(s);
            }
            const QByteArray reply =
                s.requestLine.startsWith("CONNECT")
                    ? "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                    : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(c, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    QList<Seen> seen_;
};

// A loopback port with nothing listening on it.
quint16 closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

void typeInto(forms::TextBox* box, const QString& text) {
    box->SetFocus();
    box->setText(QString());
    TypeText(box->widget(), text);
}

class ProxySignIn : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::CreateOwnerOnlyFolder(DataFolder());
        InstallWebClientDefaults();
        SetProductTitles();
    }
    void accountServer(const QString& host) {
        WriteFile(DataFolder() + "/service.ini",
                  ("[Service]\nAccountServer=" + host + "\nLookupHost=" + host + "\n").toUtf8());
    }
    // Sets the proxy in the settings window, opened from the sign-in window's Settings button.
    void saveProxy(quint16 port, const QString& user, const QString& password) {
        Login->Show();
        QTimer::singleShot(0, [&] {
            ProxysettingForm* w = Proxysetting.instance();
            ASSERT_TRUE(w->IsShownModal());
            if (w->Proxyenabled->Value() == 0)
                QTest::mouseClick(w->Proxyenabled->widget(), Qt::LeftButton, {}, QPoint(4, 4));
            typeInto(w->IPText, "127.0.0.1");
            typeInto(w->ProxyPort, QString::number(port));
            if (!user.isEmpty()) {
                QTest::mouseClick(w->ProxyAuth->widget(), Qt::LeftButton, {}, QPoint(4, 4));
                typeInto(w->sUsername, user);
                typeInto(w->sPassword, password);
            }
            QTest::mouseClick(w->lbl_OK->widget(), Qt::LeftButton, {}, QPoint(4, 4));
            if (w->IsShownModal() && w->Visible()) w->cancel_Click();
        });
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
        QTest::mouseClick(Login->Setting->widget(), Qt::LeftButton, {}, QPoint(10, 10));
        MesgBoxForm::QueuedAnswers().clear();
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{});
    }
    // Signs in with keys; the refusal that follows is answered.
    void signIn() {
        Login->Show();
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 3; ++i) MesgBoxForm::QueueAnswer(0);
        typeInto(Login->txtUserName, "ann");
        typeInto(Login->txtPassword, "pw");
        QTest::keyClick(Login->txtPassword->widget(), Qt::Key_Return);
        MesgBoxForm::QueuedAnswers().clear();
    }
};
}  // namespace

TEST_F(ProxySignIn, ASavedProxyCarriesTheNextLookupWithItsCredentials) {
    // The first sign-in has no proxy and cannot reach the account server.
    const QString server = QString("http://127.0.0.1:%1").arg(closedPort());
    accountServer(server);
    LoopbackProxy proxy;
    signIn();
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().value(0), kLoginRefusedText);
    EXPECT_TRUE(proxy.seen().isEmpty());

    // Saved now, the proxy takes the very next lookup, credentials and all.
    const QString user = "corp\\ann_ö";
    const QString password = "p@ss:w0rd!#+?é";
    saveProxy(proxy.port(), user, password);
    accountServer("accounts.orvane-quillmere.test");
    signIn();
    const QList<LoopbackProxy::Seen> seen = proxy.seen();
    ASSERT_FALSE(seen.isEmpty());
    for (const LoopbackProxy::Seen& s : seen) {
        EXPECT_EQ(s.requestLine, "CONNECT accounts.orvane-quillmere.test:443 HTTP/1.1");
        EXPECT_EQ(s.authorization, "Basic " + (user + ":" + password).toUtf8().toBase64());
    }
}

// A plain http:// account server would show the password to whoever carries the request: the
// sign-in stops before anything is sent, with the reason, when a proxy would carry it or the
// server is not on this machine.
TEST_F(ProxySignIn, APasswordNeverTravelsInClearToAProxy) {
    accountServer(QString("http://127.0.0.1:%1").arg(closedPort()));
    LoopbackProxy proxy;
    saveProxy(proxy.port(), "ann", "proxy-pw");
    signIn();
    EXPECT_TRUE(proxy.seen().isEmpty());
    const QString shown = MesgBoxForm::AnsweredTexts().value(0);
    EXPECT_TRUE(shown.contains("stopped before anything was sent")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("proxy")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("https://")) << shown.toStdString();
}

TEST_F(ProxySignIn, HttpsHostsAreTunnelledAndNoCredentialsGoWithoutAuthentication) {
    accountServer("accounts.orvane-quillmere.test");
    LoopbackProxy proxy;
    saveProxy(proxy.port(), QString(), QString());
    signIn();
    const QList<LoopbackProxy::Seen> seen = proxy.seen();
    ASSERT_FALSE(seen.isEmpty());
    for (const LoopbackProxy::Seen& s : seen) {
        EXPECT_EQ(s.requestLine, "CONNECT accounts.orvane-quillmere.test:443 HTTP/1.1");
        EXPECT_EQ(s.authorization, "");
    }
    EXPECT_EQ(MesgBoxForm::AnsweredTexts().value(0), kLoginRefusedText);
}
