// The feedback window as a user meets it: typed with real key events, sent with real clicks
// and keys, through a scripted mail sender or a loopback SMTP server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "../support/SmtpSink.h"
#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "components/webclient/StandardWebClient.h"
#include "components/webclient/WebClient.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/modGeneral.h"
#include "platform/AppPaths.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/forms/Screen.h"
#include "reports/frmErrorReport1.h"
#include "signin/WebRequest.h"

using namespace testing_support;

namespace {
// Expected subject prefix: the window's subject is this text plus either " user feedback" or "
// Ticket : " and the trimmed ticket text.
const QString kBase = "Orvane for Quillmere - Zazavez Azivizo";

// A mail sender whose events the test chooses. What the window looked like at each event is
// kept, so the order of the status texts can be checked.
struct ScriptedMail : IWebClient {
    // One recorded SendMail call, its four texts in the order SendMail receives them.
    struct Call {
        QString to, subject, body, from;
    };
    // Static because the window creates and owns each sender through the factory, so the test can
    // reach what was sent only through shared state; SetUp clears it for each test.
    static inline std::vector<Call> calls;
    // Counts senders built by makeScripted, so a test can check that every send asks the factory
    // for a new one.
    static inline int made = 0;
    // Runs inside SendMail while the window waits on the send; null means SendMail only records
    // the call and returns 0.
    static inline std::function<void(ScriptedMail&)> script;
    static inline QStringList seen;  // status line after each event, and the window's state

    // Not called on the paths these tests drive; it returns an empty string.
    QString Request(const QString&, const QString&, const QString&, int, QString&, int) override {
        return {};
    }
    // Records the call, then notes the window's state as the send begins: a disabled window is
    // written as busy:yes, then the pointer value and whether cmdSend is enabled.
    long SendMail(const QString& to, const QString& subject, const QString& body,
                  const QString& from, int) override {
        calls.push_back({to, subject, body, from});
        frmErrorReport1Form* w = frmErrorReport1.instance();
        seen << QString("busy:%1 pointer:%2 send:%3")
                    .arg(w->Enabled() ? "no" : "yes")
                    .arg(w->MousePointer())
                    .arg(w->cmdSend->Enabled() ? "on" : "off");
        // The script runs before SendMail returns, so any events it raises reach the window while
        // the send is still in progress. An exception it throws leaves SendMail and reaches the
        // window.
        if (script) script(*this);
        return 0;
    }
    // Raises the event, then records the status caption the window shows for it; progress(50)
    // leads to "50% complete" in the send test.
    void progress(long p) {
        Progress(p);
        seen << frmErrorReport1.instance()->lblProgress->Caption();
    }
    void failed(const QString& why) {
        SendFailed(why);
        seen << frmErrorReport1.instance()->lblProgress->Caption();
    }
    void succeeded() {
        SendSuccesful();
        seen << frmErrorReport1.instance()->lblProgress->Caption();
    }
};

// Installed as the web client factory in SetUp. The window calls it to get its sender, and each
// call is counted in made.
std::unique_ptr<IWebClient> makeScripted() {
    ++ScriptedMail::made;
    return std::make_unique<ScriptedMail>();
}

class FeedbackWindow : public ::testing::Test {
  protected:
    // Statics outlive each test, so they are reset here. service.ini gives the support mailbox
    // that becomes the To address, as the send test checks.
    void SetUp() override {
        Ruzud->Load();
        SetProductTitles();
        strLoginName = "ana_o'neil";
        // The folder has to exist before service.ini can be written into it.
        platform::CreateOwnerOnlyFolder(DataFolder());
        WriteFile(DataFolder() + "/service.ini",
                  "[Service]\nSupportMailbox=support@example.test\n");
        SetWebClientFactory(makeScripted);
        ScriptedMail::calls.clear();
        ScriptedMail::seen.clear();
        ScriptedMail::made = 0;
        ScriptedMail::script = nullptr;
        // Cleared so a test sees only the message boxes its own steps produced.
        MesgBoxForm::AnsweredTexts().clear();
        // Shown and focused so that real key and mouse events reach the window's controls.
        w()->Show();
        w()->SetFocus();
    }
    // Unloading means the next test gets a new window. Clearing the factory and resetting the
    // screen undoes the sender and the twips scale that single tests set.
    void TearDown() override {
        frmErrorReport1.Unload();
        SetWebClientFactory(nullptr);
        forms::Screen::Reset();
    }
    static frmErrorReport1Form* w() { return frmErrorReport1.instance(); }
    // Focus comes first so the typed keys pass through the box's own key handling, as a user's
    // would.
    static void type(forms::TextBox* box, const QString& text) {
        box->SetFocus();
        TypeText(box->edit(), text);
    }
    // Lines are joined by Return key presses and not by text, so the box's Enter handling is used;
    // the result reads back with \r\n between lines.
    static void typeMessage(const QStringList& lines) {
        w()->txtMsg->SetFocus();
        for (int i = 0; i < lines.size(); ++i) {
            if (i) QTest::keyClick(w()->txtMsg->edit(), Qt::Key_Return);
            TypeText(w()->txtMsg->edit(), lines[i]);
        }
    }
    // Left click on lbl_cmdSend's widget. KeysAndButtons shows that a right click on cmdSend does
    // nothing.
    static void clickSend() { QTest::mouseClick(w()->lbl_cmdSend->widget(), Qt::LeftButton); }
};
}  // namespace

// Each typing sample goes into the three one-line boxes and the message box and must read back
// unchanged. txtTroubleTicket is typed last, so the subject then reflects this sample.
TEST_F(FeedbackWindow, TypedTextReachesEveryBox) {
    for (const QString& text : TypingSamples()) {
        for (forms::TextBox* box : {static_cast<forms::TextBox*>(w()->txtFrom),
                                    static_cast<forms::TextBox*>(w()->txtContactNumber),
                                    static_cast<forms::TextBox*>(w()->txtTroubleTicket)}) {
            // Cleared with setText so that only the sample's keys end up in the box.
            box->setText("");
            type(box, text);
            EXPECT_EQ(box->Text(), text) << box->Name().toStdString();
        }
        w()->txtMsg->setText("");
        typeMessage({text, "second line"});
        // Two typed lines read back joined by \r\n.
        EXPECT_EQ(w()->txtMsg->Text(), text + "\r\nsecond line");
        // The subject takes the trimmed ticket text: a sample with spaces at its ends appears
        // without them.
        EXPECT_EQ(w()->txtSubject->Text(), kBase + " Ticket : " + text.trimmed());
    }
    // The read-only boxes take no typing.
    type(w()->txtSubject, "x");
    // Typing "x" into either read-only box leaves it unchanged.
    type(w()->txtFromName, "x");
    EXPECT_EQ(w()->txtFromName->Text(), "ana_o'neil");
    EXPECT_EQ(w()->txtTo->Text(), "Orvane support");
    // Only the prefix is checked, because the last sample's ticket text stays in the subject.
    EXPECT_TRUE(w()->txtSubject->Text().startsWith(kBase + " Ticket : "));
}

// Each case types an address and a message and clicks Send. A rejected case shows exactly one box
// with the given message text and icon, makes no send and moves focus to the named box. An
// accepted case sends once.
TEST_F(FeedbackWindow, InputIsCheckedBeforeAnythingIsSent) {
    struct Case {
        QString email, message;
        int messageNumber;  // 0: accepted
        int icon;
        const char* focus;
    } cases[] = {
        {"", "", 12, 0, "txtFrom"},
        {"   ", "help", 12, 0, "txtFrom"},
        {"ana@example.org", "", 14, 0, "txtMsg"},
        {"not-an-address", "help", 488, 2, "txtFrom"},
        {" ana@example.org", "help", 488, 2, "txtFrom"},
        {"ana@example.org", "   ", 0, 0, nullptr},
    };
    // The boxes are cleared for every case, but calls keeps growing, so counts are taken relative
    // to before.
    for (const Case& c : cases) {
        w()->txtFrom->setText("");
        w()->txtMsg->setText("");
        type(w()->txtFrom, c.email);
        // An empty message is not typed at all; "   " is typed, so a blank message reaches the
        // window.
        if (!c.message.isEmpty()) typeMessage({c.message});
        const int before = int(ScriptedMail::calls.size());
        MesgBoxForm::AnsweredTexts().clear();
        MesgBoxForm::QueuedAnswers().clear();
        MesgBoxForm::QueueAnswer(0);  // a box nobody expects is answered rather than waited for
        clickSend();
        if (c.messageNumber) {
            EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{GetMessageText(c.messageNumber)})
                << c.email.toStdString();
            EXPECT_EQ(MesgBox.instance()->LastShown.icon, c.icon);
            // Checking happens before the sender is asked, so a rejected case leaves the count
            // unchanged.
            EXPECT_EQ(int(ScriptedMail::calls.size()), before);
            ASSERT_NE(w()->window()->focusWidget(), nullptr);
            EXPECT_EQ(w()->window()->focusWidget()->objectName(), c.focus) << c.email.toStdString();
        } else {
            EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
            // ASSERT so that calls.back() after the loop is this accepted case's call.
            ASSERT_EQ(int(ScriptedMail::calls.size()), before + 1);
        }
    }
    // A message of blanks passes and carries no message lines.
    EXPECT_TRUE(ScriptedMail::calls.back().body.contains(
        "User 's technical issues/comments/suggestions:\r\n\r\n\r\n\r\n\r\n----------"));
}

// The subject switches between the two forms as the ticket box gains and loses text.
TEST_F(FeedbackWindow, SubjectFollowsTheTicketNumber) {
    EXPECT_EQ(w()->txtSubject->Text(), kBase + " user feedback");
    // "  123  " is seven characters long, so the seven Backspaces below empty the box and the
    // subject falls back to " user feedback".
    type(w()->txtTroubleTicket, "  123  ");
    EXPECT_EQ(w()->txtSubject->Text(), kBase + " Ticket : 123");
    for (int i = 0; i < 7; ++i) QTest::keyClick(w()->txtTroubleTicket->edit(), Qt::Key_Backspace);
    EXPECT_EQ(w()->txtSubject->Text(), kBase + " user feedback");
    // Pasted text with a line break stays one line.
    w()->txtTroubleTicket->setText("12\nBcc: x@y.z");
    // The \n in the pasted ticket becomes one space, so the subject stays a single line.
    EXPECT_EQ(w()->txtSubject->Text(), kBase + " Ticket : 12 Bcc: x@y.z");
}

// Four sends in one window with the same input, each with its own script. Each case checks the
// events seen during the send, the final status, any message box text, and that the window is
// usable afterwards.
TEST_F(FeedbackWindow, SendShowsTheSendersEventsAndEndsUsable) {
    type(w()->txtFrom, "ana+qm@example.org");
    typeMessage({"It stopped", "at 50%"});
    type(w()->txtTroubleTicket, " TK-7 ");
    // seen lists ScriptedMail::seen in order, status is lblProgress after Send returns, and boxes
    // lists the message box texts that were answered.
    struct Case {
        const char* what;
        std::function<void(ScriptedMail&)> script;
        QStringList seen;
        QString status;
        QStringList boxes;
    } cases[] = {
        {"progress then success",
         [](ScriptedMail& m) {
             // Captions go "50% complete" then "Send Successful!", and after the send the window
             // shows its final success line.
             m.progress(50);
             m.succeeded();
         },
         {"busy:yes pointer:11 send:off", "50% complete", "Send Successful!"},
         "Feedback report has been sent successfully.",
         {}},
        {"failure",
         [](ScriptedMail& m) {
             // Queued first because a failure shows a message box, and the answer must already be
             // waiting for it.
             MesgBoxForm::QueueAnswer(0);
             // The box text expected for this case is message 11, the reason, then message 1011,
             // with the caption left empty.
             m.failed("the server said no");
         },
         {"busy:yes pointer:11 send:off", ""},
         "Failed to send the feedback report.",
         {GetMessageText(11) + "the server said no" + GetMessageText(1011)}},
        {"a sender that breaks down",
         [](ScriptedMail&) { throw VbError(5, "broken"); },
         {"busy:yes pointer:11 send:off"},
         "Failed to send the feedback report.",
         {}},
        {"success after a failure",
         [](ScriptedMail& m) { m.succeeded(); },
         {"busy:yes pointer:11 send:off", "Send Successful!"},
         "Feedback report has been sent successfully.",
         {}},
    };
    // Counts clicks; made must match it after every case.
    int sends = 0;
    for (const Case& c : cases) {
        // Set before the click because SendMail reads the static at call time.
        ScriptedMail::script = c.script;
        ScriptedMail::seen.clear();
        MesgBoxForm::AnsweredTexts().clear();
        clickSend();
        ++sends;
        EXPECT_EQ(ScriptedMail::seen, c.seen) << c.what;
        EXPECT_EQ(w()->lblProgress->Caption(), c.status) << c.what;
        EXPECT_TRUE(w()->lblProgress->Visible()) << c.what;
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(), c.boxes) << c.what;
        // Whatever happened, the window is usable again.
        EXPECT_TRUE(w()->Enabled()) << c.what;
        EXPECT_TRUE(w()->cmdSend->Enabled()) << c.what;
        EXPECT_EQ(w()->MousePointer(), 0) << c.what;
        // After every outcome, focus comes back to txtTroubleTicket.
        EXPECT_EQ(w()->window()->focusWidget(), w()->txtTroubleTicket->widget()) << c.what;
        EXPECT_EQ(ScriptedMail::made, sends) << c.what;  // a new sender for every send
    }
    // The last case succeeded after a failure, so a success clears bSendFailed.
    EXPECT_EQ(w()->bSendFailed, false);
    // The VbError thrown in the third case is written to the trace with its text, procedure and
    // form.
    EXPECT_TRUE(TraceLines().contains(
        "Error Reason :broken in procedure cmdSend_Click of Form frmErrorReport1"));
    // The last call is from the fourth case, and all four cases used the same input.
    const ScriptedMail::Call& call = ScriptedMail::calls.back();
    EXPECT_EQ(call.to, "support@example.test");
    // " TK-7 " is trimmed to TK-7 in the subject.
    EXPECT_EQ(call.subject, kBase + " Ticket : TK-7");
    EXPECT_EQ(call.from, "ana+qm@example.org");
    EXPECT_TRUE(call.body.contains("User's e-mail address: ana+qm@example.org\r\n"));
    // The typed lines follow the heading after three line breaks.
    EXPECT_TRUE(call.body.contains("suggestions:\r\n\r\n\r\nIt stopped\nat 50%\n"));
    EXPECT_TRUE(call.body.endsWith("\r\n\r\nRelease date : 07/09/2010"));
}

// Alt+S sends from any box. An empty address gives the same message 12 box as clicking Send, and
// the S is not typed into the focused box.
TEST_F(FeedbackWindow, KeysAndButtons) {
    // Alt+S with an empty address is the same as Send; Alt+C closes.
    MesgBoxForm::QueueAnswer(0);
    w()->txtContactNumber->SetFocus();
    QTest::keyClick(w()->txtContactNumber->edit(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(MesgBoxForm::AnsweredTexts(), QStringList{GetMessageText(12)});
    EXPECT_TRUE(w()->txtContactNumber->Text().isEmpty());
    // A right-button release on Send does nothing.
    MesgBoxForm::AnsweredTexts().clear();
    // Only a left click sends, so no message box appears.
    QTest::mouseClick(w()->cmdSend->widget(), Qt::RightButton);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts().isEmpty());
    // Enter in the message box starts a new line; Tab moves on.
    typeMessage({"a", "b"});
    EXPECT_EQ(w()->txtMsg->Text(), "a\r\nb");
    QTest::keyClick(w()->txtMsg->edit(), Qt::Key_Tab);
    QWidget* next = w()->window()->focusWidget();
    EXPECT_NE(next, w()->txtMsg->widget());
    // Alt+C is pressed in whichever control Tab moved to; it unloads the window, so TearDown's
    // Unload finds it already unloaded.
    QTest::keyClick(next, Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(frmErrorReport1.IsLoaded());
}

// At the default scale the window is 8640 wide and the label shows its full two-line caption. At
// 12 twips per pixel the window is 6912 wide and the caption is shortened, with the full text in
// the tool tip.
TEST_F(FeedbackWindow, LayoutAtHighAndNormalResolution) {
    EXPECT_EQ(w()->Width(), 8640);
    EXPECT_EQ(w()->Label3->Caption(), "Trouble Ticket No\r\n (If created already)");
    // Unloaded before the scale changes so that Load lays the window out again at the new scale.
    frmErrorReport1.Unload();
    forms::Screen::SetTwipsPerPixel(12, 12);  // 120 dots per inch
    w()->Load();
    EXPECT_EQ(w()->Width(), 6912);
    EXPECT_EQ(w()->Label3->Caption(), "Trouble Ticket No ...");
    EXPECT_EQ(w()->Label3->ToolTipText(), "               Trouble Ticket No  (If created already)");
    // Exit and Send stay on one row at this scale.
    EXPECT_EQ(w()->cmdExit->Top(), w()->cmdSend->Top());
    EXPECT_EQ(w()->PicClose->Width(), 290);
    EXPECT_EQ(w()->PicClose->Height(), 190);
    EXPECT_EQ(w()->txtMsg->Width(), 4992);
}

// cmdReset_Click clears the hidden boxes and the status but keeps the visible address, and it
// refills an emptied name box from strLoginName.
TEST_F(FeedbackWindow, HiddenControlsAndReset) {
    w()->txtAttach->setText("a.txt");
    w()->txtServer->setText("smtp");
    w()->txtFrom->setText("ana@example.org");
    w()->lblProgress->setCaption("old status");
    w()->txtFromName->setText("");
    w()->cmdReset_Click();
    EXPECT_EQ(w()->txtAttach->Text(), "");
    EXPECT_EQ(w()->txtServer->Text(), "");
    EXPECT_EQ(w()->txtFrom->Text(), "ana@example.org");  // the visible boxes keep their text
    EXPECT_EQ(w()->lblProgress->Caption(), "");
    EXPECT_EQ(w()->txtFromName->Text(), "ana_o'neil");
    // The count box takes digits and Backspace only.
    TypeText(w()->txtQty->edit(), "1a2-3");
    QTest::keyClick(w()->txtQty->edit(), Qt::Key_Backspace);
    EXPECT_EQ(w()->txtQty->Text(), "12");
    // These four controls are never shown.
    for (forms::Control* c :
         {static_cast<forms::Control*>(w()->txtAttach),
          static_cast<forms::Control*>(w()->cmdBrowse), static_cast<forms::Control*>(w()->cmdReset),
          static_cast<forms::Control*>(w()->fraOptions)})
        EXPECT_FALSE(c->widget()->isVisible()) << c->Name().toStdString();
}

// The window's own sender delivers the mail to a loopback SMTP sink. The test checks the envelope,
// the encoded subject, and the body with its log and trace sections.
TEST_F(FeedbackWindow, MailReachesALoopbackServer) {
    // With the factory cleared, the window uses its own mail sender, which reaches the sink named
    // by SmtpServer in service.ini.
    SetWebClientFactory(nullptr);
    SmtpSink sink;
    WriteFile(DataFolder() + "/service.ini",
              ("[Service]\nSupportMailbox=support@example.test\nSmtpServer=" + sink.server() + "\n")
                  .toUtf8());
    // The transfer log is written as UTF-16 with non-ASCII text. It must appear unchanged in the
    // decoded UTF-8 body under the log heading.
    platform::WriteAllUtf16(TransferLogPath(),
                            "Information : 05/06/2024 10:00:00 : Restore € 中\r\n");
    // Removed so the trace section holds only the lines this send writes.
    QFile::remove(TraceFilePath());
    type(w()->txtFrom, "ana+qm@example.org");
    type(w()->txtContactNumber, "+1 (555) 010-0199 #2");
    type(w()->txtTroubleTicket, "TK-42 é");
    typeMessage({"Ça coûte 5 € — 中 #1?!", "second"});
    clickSend();
    EXPECT_EQ(w()->lblProgress->Caption(), "Feedback report has been sent successfully.");
    // Exactly one SMTP session is expected.
    auto sessions = sink.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].mailFrom.startsWith("<ana+qm@example.org>"));
    EXPECT_EQ(sessions[0].rcptTo, QList<QByteArray>{"<support@example.test>"});
    ParsedMail m = ParseMail(sessions[0].data);
    // The subject header is decoded before comparing, so the é in the ticket survives the
    // transfer.
    EXPECT_EQ(DecodeHeader(m.headers["subject"]), kBase + " Ticket : TK-42 é");
    const QString body = QString::fromUtf8(DecodeQuotedPrintable(m.body));
    // Each part must appear in the body. A failure prints the whole decoded body.
    for (const QString& part :
         {QString("Orvane Username: ana_o'neil\r\n"),
          QString("User's Contact Phone Number:+1 (555) 010-0199 #2\r\n"),
          QString("suggestions:\r\n\r\n\r\nÇa coûte 5 € — 中 #1?!\r\nsecond\r\n"),
          QString("----------OrvaneLogFile----------------\r\n"
                  "Information : 05/06/2024 10:00:00 : Restore € 中\r\n\r\n\r\n"
                  "----------OrvaneTraceFile--------------\r\n"
                  "Enter ValidateLogMail\r\nExit ValidateLogMail\r\n\r\nSystem language"),
          QString("Language for non-Unicode programs:\r\nLocale ID: "),
          QString("\r\n\r\nRelease date : 07/09/2010\r\n")})
        EXPECT_TRUE(body.contains(part)) << part.toStdString() << "\n---\n" << body.toStdString();
}

// Alt+S in the message box sends the message as typed: the S of the command key is not
// typed into it, and every character typed before it arrives in the mail.
TEST_F(FeedbackWindow, AltSInTheMessageSendsExactlyTheTypedText) {
    // Same loopback setup as above, but the send starts with Alt+S while focus is in the message
    // box.
    SetWebClientFactory(nullptr);
    SmtpSink sink;
    WriteFile(DataFolder() + "/service.ini",
              ("[Service]\nSupportMailbox=support@example.test\nSmtpServer=" + sink.server() + "\n")
                  .toUtf8());
    type(w()->txtFrom, "ana@example.org");
    const QString typed = "Body one. @ _ ! # + ? Élan çà ñ € 中";
    typeMessage({typed});
    QTest::keyClick(w()->txtMsg->edit(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(w()->lblProgress->Caption(), "Feedback report has been sent successfully.");
    // The text is unchanged, so the S of Alt+S was never typed into the box.
    EXPECT_EQ(w()->txtMsg->Text(), typed);
    auto sessions = sink.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    const QString body = QString::fromUtf8(DecodeQuotedPrintable(ParseMail(sessions[0].data).body));
    // The message stands alone between the header block and the first log tail.
    EXPECT_TRUE(body.contains("suggestions:\r\n\r\n\r\n" + typed + "\r\n\r\n----------"))
        << body.toStdString();
}

// A server that refuses at RCPT leads to a reported failure. A second send to an accepting sink
// checks that line breaks in the ticket stay inside the subject.
TEST_F(FeedbackWindow, ARefusingServerIsReportedAndTheTicketCannotAddHeaders) {
    SetWebClientFactory(nullptr);
    SmtpSink::Options opt;
    // The refusal reply carries 550, which appears in the box between message 11 and message 1011.
    opt.refuseAt = "RCPT";
    SmtpSink refusing(opt);
    WriteFile(
        DataFolder() + "/service.ini",
        ("[Service]\nSupportMailbox=support@example.test\nSmtpServer=" + refusing.server() + "\n")
            .toUtf8());
    type(w()->txtFrom, "ana@example.org");
    typeMessage({"hello"});
    MesgBoxForm::QueueAnswer(0);
    clickSend();
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].startsWith(GetMessageText(11)));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].contains("550"));
    EXPECT_TRUE(MesgBoxForm::AnsweredTexts()[0].endsWith(GetMessageText(1011)));
    EXPECT_EQ(w()->lblProgress->Caption(), "Failed to send the feedback report.");
    EXPECT_TRUE(w()->Enabled());

    // A ticket pasted with a line break goes as one subject line, never as a header of its own.
    SmtpSink sink;
    WriteFile(DataFolder() + "/service.ini",
              ("[Service]\nSupportMailbox=support@example.test\nSmtpServer=" + sink.server() + "\n")
                  .toUtf8());
    // The address and message from the first send are still in their boxes. Each of \r and \n
    // becomes a space, so the subject gets two spaces after "1".
    w()->txtTroubleTicket->setText("1\r\nBcc: victim@example.org");
    clickSend();
    auto sessions = sink.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    // The envelope names only the support mailbox, and the pasted Bcc text adds no recipient.
    EXPECT_EQ(sessions[0].rcptTo, QList<QByteArray>{"<support@example.test>"});
    ParsedMail m = ParseMail(sessions[0].data);
    EXPECT_FALSE(m.headers.contains("bcc"));
    EXPECT_EQ(DecodeHeader(m.headers["subject"]), kBase + " Ticket : 1  Bcc: victim@example.org");
}

// A mail server that takes the message and then answers nothing more, not even the closing
// QUIT: the failure is told, and Send ends with the window usable again, within the send's
// timeout (5 s here, through the web client's settings) and not after a second wait for QUIT.
TEST_F(FeedbackWindow, ASilentServerFreesTheWindowWithinTheTimeout) {
    SetWebClientFactory(nullptr);
    SmtpSink::Options opt;
    opt.silentAfterData = true;
    SmtpSink silent(opt);
    WriteFile(
        DataFolder() + "/service.ini",
        ("[Service]\nSupportMailbox=support@example.test\nSmtpServer=" + silent.server() + "\n")
            .toUtf8());
    // Defaults are installed and read back so that only timeoutSeconds changes; 5 s keeps the test
    // short.
    InstallWebClientDefaults();
    WebClientSettings settings = StandardWebClient::DefaultSettings();
    settings.timeoutSeconds = 5;
    StandardWebClient::SetDefaultSettings(settings);
    type(w()->txtFrom, "ana@example.org");
    typeMessage({"hello"});
    MesgBoxForm::QueueAnswer(0);
    QElapsedTimer clock;
    clock.start();
    clickSend();
    const qint64 ms = clock.elapsed();
    // The bound is (5 + 2) × 1000 = 7000 ms. A second 5 s wait for QUIT would take about 10 s and
    // fail it.
    EXPECT_LT(ms, (settings.timeoutSeconds + 2) * 1000)
        << "Send took " << ms << " ms with a timeout of 5 s";
    ASSERT_EQ(MesgBoxForm::AnsweredTexts().size(), 1);
    const QString told = MesgBoxForm::AnsweredTexts()[0];
    // "imeout" matches both "Timeout" and "timeout".
    EXPECT_TRUE(told.startsWith(GetMessageText(11)) && told.contains("imeout"))
        << told.toStdString();
    EXPECT_EQ(w()->lblProgress->Caption(), "Failed to send the feedback report.");
    EXPECT_TRUE(w()->Enabled());
    EXPECT_TRUE(w()->cmdSend->Enabled());
    EXPECT_EQ(w()->MousePointer(), 0);
    ASSERT_EQ(silent.sessions(1).size(), 1u);
    // gotData shows the sink took the message before going silent, so the timeout came after DATA.
    EXPECT_TRUE(silent.sessions(1)[0].gotData);
}

// Clicking the menu item shows the window modally. The zero-delay timer runs inside that modal
// loop, records the state and unloads, which lets Click return.
TEST_F(FeedbackWindow, TheMenuOpensItModallyUnlessAJobRuns) {
    frmErrorReport1.Unload();
    bool shownModal = false;
    QTimer::singleShot(0, [&] {
        shownModal = frmErrorReport1.instance()->IsShownModal();
        frmErrorReport1.Unload();
    });
    Ruzud->mnuSendReport->Click();
    EXPECT_TRUE(shownModal);
    EXPECT_FALSE(frmErrorReport1.IsLoaded());

    // While bRestoreRunning is set, the menu item leaves the window unloaded.
    bRestoreRunning = true;
    Ruzud->mnuSendReport->Click();
    EXPECT_FALSE(frmErrorReport1.IsLoaded());
    bRestoreRunning = false;
}

// Runs only when ORVANE_SHOTS_DIR is set; it types sample text into every box and saves a picture
// of the window.
TEST(Screenshot, FeedbackWindow) {
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    Ruzud->Load();
    SetProductTitles();
    strLoginName = "ana_o'neil";
    frmErrorReport1->Show();
    frmErrorReport1Form* f = frmErrorReport1.instance();
    f->txtFrom->SetFocus();
    TypeText(f->txtFrom->edit(), "ana+qm@example.org");
    TypeText(f->txtContactNumber->edit(), "+1 (555) 010-0199");
    TypeText(f->txtTroubleTicket->edit(), "TK-42 é");
    f->txtMsg->SetFocus();
    TypeText(f->txtMsg->edit(), "Ça coûte 5 € — 中 #1?!");
    // Made visible and given the success caption by hand, so the picture shows a status without
    // any send.
    f->lblProgress->setVisible(true);
    f->lblProgress->setCaption("Feedback report has been sent successfully.");
    // A short wait lets pending paint events run before the grab.
    QTest::qWait(50);
    EXPECT_TRUE(f->window()->grab().save(QDir(dir).filePath("feedback_window.png")));
}
