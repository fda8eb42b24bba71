/*
 * Tests the mail sending of StandardWebClient against a local SMTP sink, checking the envelope,
 * headers, quoted-printable body and line rules that reach the server. Each test starts an
 * SmtpSink, sends through the helper send, which gathers the client's callbacks into an Outcome,
 * and then inspects the sessions the sink recorded. Other tests cover header fields refused before
 * any connection, refusals by the server, a closed port, STARTTLS with certificate checks, parsing
 * of server addresses, subject folding and timeouts.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>

#include "../support/SmtpSink.h"
#include "../support/TestSupport.h"
#include "components/webclient/MailMessage.h"
#include "components/webclient/StandardWebClient.h"

using namespace testing_support;

namespace {
// What one send raised.
struct Outcome {
    // Counts calls of SendSuccesful.
    int successes = 0;
    // One entry per call of SendFailed, holding the reason it gave.
    QStringList failures;
    // Every value Progress reported, in the order it came.
    std::vector<long> progress;
};

// Builds a client with a 20 s timeout for the given server and optional CA file and hooks its
// three callbacks into a local Outcome. The outcome is read right after SendMail returns, so the
// tests rely on every callback having fired by then.
Outcome send(const QString& server, const QString& to, const QString& subject, const QString& body,
             const QString& from, const QString& caFile = {}) {
    WebClientSettings s;
    s.smtpServer = server;
    s.caFile = caFile;
    s.timeoutSeconds = 20;
    StandardWebClient client(s);
    Outcome o;
    client.Progress = [&](long p) { o.progress.push_back(p); };
    client.SendFailed = [&](const QString& why) { o.failures << why; };
    client.SendSuccesful = [&] { ++o.successes; };
    client.SendMail(to, subject, body, from, 0);
    return o;
}

// Every line break of the wire text is CR LF and no line passes the limit of 998 bytes.
void expectWireLines(const QByteArray& data) {
    // Each LF must follow a CR and each CR must precede an LF, so a lone break of either kind
    // fails.
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n') {
            EXPECT_TRUE(i > 0 && data[i - 1] == '\r') << "bare LF at " << i;
        }
        if (data[i] == '\r') {
            EXPECT_TRUE(i + 1 < data.size() && data[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    // Splitting on LF leaves each line's trailing CR in place, so 999 allows 998 bytes of text
    // plus CR; for example "ab\r\ncd" gives "ab\r" (3) and "cd" (2).
    for (const QByteArray& line : data.split('\n')) EXPECT_LE(line.size(), 999);
}

// The body text as the wire gives it back: line breaks as CR LF, one at the end.
QString normalized(QString text) {
    // CR LF is folded first so its CR is not turned into a second break; then lone CRs become LF.
    // For example "a\r\nb\rc" becomes "a\nb\nc", gains a final "\n", and ends as
    // "a\r\nb\r\nc\r\n".
    text.replace("\r\n", "\n").replace('\r', '\n');
    if (!text.endsWith('\n')) text += '\n';
    return text.replace("\n", "\r\n");
}
}  // namespace

// The subject mixes ASCII, accented Latin, the euro sign and CJK to force header encoding. The
// body mixes three line-break styles, a 2000-character line that has to be broken below 998 bytes,
// lines that start with a dot, a lone-dot line, a trailing space and an equals sign.
TEST(Mail, ReachesTheLoopbackServerWithItsHeadersAndBody) {
    SmtpSink sink;
    const QString subject = "Orvane feedback Ticket : é€中 #42?";
    const QString body = "Header line\r\nUnix line\nold Mac line\rCafé € 中 @ _ ! # + ?\r\n" +
                         QString(2000, 'x') + "\r\n.a line that starts with a dot\r\n.\r\n" +
                         "trailing blank \r\n= sign\r\n";
    Outcome o = send(sink.server(), "support@example.test", subject, body, "ana+qm@example.org");
    EXPECT_EQ(o.successes, 1);
    EXPECT_TRUE(o.failures.isEmpty()) << o.failures.join("|").toStdString();
    // Every progress value must lie from 0 to 100.
    for (long p : o.progress) EXPECT_TRUE(p >= 0 && p <= 100) << p;

    auto sessions = sink.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    const SmtpSink::Session& s = sessions[0];
    EXPECT_TRUE(s.mailFrom.startsWith("<ana+qm@example.org>")) << s.mailFrom.toStdString();
    EXPECT_TRUE(s.gotQuit);  // the session is closed politely
    ASSERT_EQ(s.rcptTo.size(), 1);
    EXPECT_EQ(s.rcptTo[0], "<support@example.test>");
    expectWireLines(s.data);
    ParsedMail m = ParseMail(s.data);
    EXPECT_EQ(m.headers["from"], "ana+qm@example.org");
    EXPECT_EQ(m.headers["to"], "support@example.test");
    EXPECT_EQ(DecodeHeader(m.headers["subject"]), subject);
    EXPECT_EQ(m.headers["content-type"], "text/plain; charset=UTF-8");
    EXPECT_EQ(m.headers["content-transfer-encoding"], "quoted-printable");
    EXPECT_FALSE(m.headers["date"].isEmpty());
    EXPECT_TRUE(m.headers["message-id"].endsWith("@example.org>"));
    // The wire carries the dot-stuffed text; the body is what the sender wrote.
    QByteArray unstuffed = m.body;
    // Dot stuffing doubles a dot at a line's start on the wire, so it is undone before
    // quoted-printable decoding; the body is then compared with the sender's text after its line
    // breaks become CR LF.
    unstuffed.replace("\r\n..", "\r\n.");
    EXPECT_EQ(QString::fromUtf8(DecodeQuotedPrintable(unstuffed)), normalized(body));
}

// Each case puts CR, LF or NUL into a header field, adds an envelope parameter after the sender,
// or leaves the recipient empty. Each must give one failure and no success, and the sink must
// record no finished session.
TEST(Mail, HeaderFieldsWithLineBreaksOrNulAreRefusedBeforeConnecting) {
    SmtpSink sink;
    // Built from QChar(0) because a NUL inside a string literal would end the text there.
    const QString nul(QChar(0));
    struct Case {
        QString to, subject, from;
    } cases[] = {
        {"support@example.test", "a\r\nBcc: victim@example.org", "ana@example.org"},
        {"support@example.test", "a\nb", "ana@example.org"},
        {"support@example.test", "a\rb", "ana@example.org"},
        {"support@example.test", "a" + nul + "b", "ana@example.org"},
        {"support@example.test\r\nRCPT TO:<x@y.z>", "s", "ana@example.org"},
        {"support@example.test", "s", "ana@example.org\nBcc: x@y.z"},
        {"support@example.test", "s", "ana@example.org" + nul},
        {"support@example.test", "s", "<ana@example.org> SIZE=1"},  // no envelope parameters
        {"", "s", "ana@example.org"},
    };
    for (const Case& c : cases) {
        Outcome o = send(sink.server(), c.to, c.subject, "body", c.from);
        EXPECT_EQ(o.successes, 0) << c.subject.toStdString();
        EXPECT_EQ(o.failures.size(), 1) << c.subject.toStdString();
    }
    EXPECT_TRUE(sink.finishedSessions().empty());
}

TEST(Mail, AServerThatRefusesGivesOneFailureWithItsReason) {
    // A 554 refusal at MAIL, RCPT or DATA must give exactly one failure whose text carries the
    // code.
    for (const char* stage : {"MAIL", "RCPT", "DATA"}) {
        SmtpSink::Options opt;
        opt.refuseAt = stage;
        opt.refuseCode = 554;
        SmtpSink sink(opt);
        Outcome o = send(sink.server(), "support@example.test", "s", "body", "ana@example.org");
        EXPECT_EQ(o.successes, 0) << stage;
        ASSERT_EQ(o.failures.size(), 1) << stage;
        EXPECT_TRUE(o.failures[0].contains("554")) << stage << ": " << o.failures[0].toStdString();
    }
    // Nobody listening.
    quint16 closedPort = 0;
    {
        // The sink is closed when this block ends, leaving a port where nothing listens; a send
        // there must end in one failure.
        SmtpSink gone;
        closedPort = gone.port();
    }
    Outcome o = send(QString("127.0.0.1:%1").arg(closedPort), "support@example.test", "s", "b",
                     "ana@example.org");
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.failures.size(), 1);
}

TEST(Mail, StartTlsOfferedOnLoopbackIsUsedAndItsCertificateVerified) {
    // The first send names the loopback certificate as its CA file, so verification passes and the
    // sink must see TLS and DATA.
    LoopbackCertificate cert;
    ASSERT_TRUE(QFile::exists(cert.cert));
    SmtpSink::Options opt;
    opt.certFile = cert.cert;
    opt.keyFile = cert.key;
    SmtpSink sink(opt);
    Outcome trusted = send(sink.server(), "support@example.test", "s", "secret body",
                           "ana@example.org", cert.cert);
    EXPECT_EQ(trusted.successes, 1) << trusted.failures.join("|").toStdString();
    auto sessions = sink.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].tls);
    EXPECT_TRUE(sessions[0].gotData);

    // The system's store does not know the test's certificate: nothing is handed over.
    Outcome untrusted =
        send(sink.server(), "support@example.test", "s", "secret body", "ana@example.org");
    EXPECT_EQ(untrusted.successes, 0);
    EXPECT_EQ(untrusted.failures.size(), 1);
    sessions = sink.sessions(2);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_FALSE(sessions[1].gotData);
    EXPECT_TRUE(sessions[1].mailFrom.isEmpty());
}

TEST(Mail, AServerBeyondLoopbackMustTakeStartTls) {
    QHostAddress outside;
    // Takes the last non-loopback IPv4 address found; the test is skipped when there is none.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) outside = a;
    if (outside.isNull()) GTEST_SKIP() << "this machine has no address beyond loopback";
    SmtpSink::Options opt;
    opt.address = outside;
    SmtpSink sink(opt);  // offers no STARTTLS
    Outcome o = send(sink.server(), "support@example.test", "s", "secret body", "ana@example.org");
    EXPECT_EQ(o.successes, 0);
    EXPECT_EQ(o.failures.size(), 1);
    // If the client never connects the list is empty and the loop checks nothing; any session that
    // did occur must carry no sender and no data.
    for (const auto& s : sink.sessions(1)) {
        EXPECT_TRUE(s.mailFrom.isEmpty());
        EXPECT_FALSE(s.gotData);
    }
}

TEST(Mail, ServerAddresses) {
    struct Case {
        QString setting;
        bool valid;
        QString url;
        bool loopback;
    } cases[] = {
        {"smtp.example.org", true, "smtp://smtp.example.org", false},
        {"smtp.example.org:587", true, "smtp://smtp.example.org:587", false},
        {"smtps://mail.example.org:465", true, "smtps://mail.example.org:465", false},
        {"127.0.0.1:2525", true, "smtp://127.0.0.1:2525", true},
        {"127.9.8.7", true, "smtp://127.9.8.7", true},
        {"LocalHost:25", true, "smtp://localhost:25", true},
        {"[::1]:25", true, "smtp://[::1]:25", true},
        {"[::ffff:127.0.0.1]:25", true, "smtp://[::ffff:127.0.0.1]:25", true},
        {"[2001:db8::1]", true, "smtp://[2001:db8::1]", false},
        {"10.0.0.1", true, "smtp://10.0.0.1", false},
        {"localhost.example.org", true, "smtp://localhost.example.org", false},
        {"http://smtp.example.org", false, "", false},
        {"user@smtp.example.org", false, "", false},
        {"smtp.example.org/path", false, "", false},
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        mail::SmtpTarget t = mail::ParseSmtpServer(c.setting);
        EXPECT_EQ(t.valid, c.valid) << c.setting.toStdString();
        EXPECT_EQ(t.url, c.url) << c.setting.toStdString();
        EXPECT_EQ(t.loopback, c.loopback) << c.setting.toStdString();
    }
}

TEST(Mail, LongAndNonAsciiSubjectsStayWithinTheLineLimit) {
    // The subjects are plain ASCII, 300 CJK characters, and 100 é followed by an emoji that takes
    // a surrogate pair.
    for (const QString& subject : {QString("plain subject"), QString(300, QChar(0x4E2D)),
                                   QString("é").repeated(100) + "😀x"}) {
        QByteArray enc = mail::EncodeSubject(subject);
        for (const QByteArray& line : ("Subject: " + enc).split('\n'))
            EXPECT_LE(line.size(), 79) << subject.left(10).toStdString();
        // Removing CR LF joins the folded lines so they decode back to the original subject.
        EXPECT_EQ(DecodeHeader(enc.replace("\r\n", "")), subject);
    }
}

// A server that stops answering holds the send no longer than the timeout (5 s here): neither
// the wait for its answer to the message nor the closing QUIT outlasts it. A server that takes
// the message and only leaves QUIT unanswered has still taken the mail.
TEST(Mail, ASilentServerEndsTheSendWithinTheTimeout) {
    struct Case {
        const char* what;
        // silentAfterData lets the sink leave the message unanswered; silentAtQuit lets it leave
        // QUIT unanswered.
        bool silentAfterData, silentAtQuit;
        bool sent;
    } cases[] = {
        {"no answer to the message", true, false, false},
        {"no answer to QUIT", false, true, true},
    };
    for (const Case& c : cases) {
        SmtpSink::Options options;
        options.silentAfterData = c.silentAfterData;
        options.silentAtQuit = c.silentAtQuit;
        SmtpSink sink(options);
        WebClientSettings s;
        s.smtpServer = sink.server();
        s.timeoutSeconds = 5;
        StandardWebClient client(s);
        QStringList failures;
        int successes = 0;
        client.SendFailed = [&](const QString& why) { failures << why; };
        client.SendSuccesful = [&] { ++successes; };
        QElapsedTimer clock;
        clock.start();
        client.SendMail("support@example.org", "subject", "body", "user@example.org", 0);
        const qint64 ms = clock.elapsed();
        // Two seconds of slack above the timeout allow for startup and scheduling.
        EXPECT_LT(ms, (s.timeoutSeconds + 2) * 1000)
            << c.what << ": the send took " << ms << " ms with a timeout of 5 s";
        EXPECT_EQ(successes, c.sent ? 1 : 0) << c.what;
        ASSERT_EQ(failures.size(), c.sent ? 0 : 1)
            << c.what << ": " << failures.join('|').toStdString();
        if (!c.sent) {
            // "imeout" matches both "Timeout" and "timeout".
            EXPECT_TRUE(failures[0].contains("imeout") || failures[0].contains("timed out"))
                << failures[0].toStdString();
        }
        // In both cases the message itself reached the sink; only the reply after it differed.
        ASSERT_EQ(sink.sessions(1).size(), 1u) << c.what;
        EXPECT_TRUE(sink.sessions(1)[0].gotData) << c.what;
    }
}
