// The entry checks, the account and e-mail lookups on the account web server, and the
// helpers the lookups share.
#include "signin/SignIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "components/webclient/WebClient.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/ServiceSettings.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/Runtime.h"
#include "platform/TextFile.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "signin/Login.h"
#include "signin/WebRequest.h"

const QString kLoginRefusedText = QStringLiteral(
    "Unable to connect to server. Username/Email address or Password is incorrect. \r\n\r\n"
    "Login may also fail if the application has not been granted the necessary firewall "
    "privileges. If you are behind a proxy server,\r\n"
    "make sure to set the proxy server settings under 'Settings'.");

const QString kPasswordNotRememberedText = QStringLiteral(
    "You are signed in, but this password cannot be remembered: some of its characters cannot "
    "be kept in the scrambled form the password is stored in. Please type it again at the next "
    "sign-in.");
const QString kPasswordNotStoredText = QStringLiteral(
    "You are signed in, but your sign-in details could not be saved, so they may not be filled "
    "in at the next sign-in. The trace file tells why.");
const QString kPasswordNotRemovedText = QStringLiteral(
    "You are signed in, but the password kept from an earlier sign-in could not be removed, so "
    "it may still be filled in at the next sign-in. The trace file tells why.");
const QString kStoreBusyText = QStringLiteral(
    "The account store is busy: another program is changing it. Nothing was lost; please sign in "
    "again in a moment.");
const QString kSignInSettingsUnreadableText = QStringLiteral(
    "The service settings (service.ini) cannot be read. The sign-in cannot go on without them. "
    "The trace file tells why.");
const QString kWindowsAccountText = QStringLiteral(
    "This is an Orvane for Windows account. It cannot be used with the Orvane for Zav - Windos "
    "Restore application, as Windows and Zav accounts are not inter-operable. You will need to "
    "Sign up for a Zav specific account.");

namespace {
using vb::step;

const QString kAccountLookupPath = QStringLiteral("/cgi-bin/orvanee_get_kestrix_and_orvane?");
const QString kEmailUserPath = QStringLiteral("/cgi-bin/get_email_user?");

void showMessage(const QString& text, int icon) {
    if (SignInStopped()) return;  // a stopped sign-in says nothing more
    MesgBox->MessageBox(text, icon, 0, strProductTitle);
}

bool& cancelRequested() {
    static bool requested = false;
    return requested;
}

bool& storeBusy() {
    static bool busy = false;
    return busy;
}

bool isInputEvent(QEvent::Type t) {
    switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// While a lookup waits, the windows repaint and run their timers, but no key or click starts
// anything: Esc, and a click on the sign-in window's Cancel button, ask the sign-in to cancel;
// every other input is dropped.
class LookupWaitFilter : public QObject {
  public:
    // Without an application object (a program with no windows) there is no input to hold.
    LookupWaitFilter() {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    ~LookupWaitFilter() override {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (!isInputEvent(e->type())) return false;
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            cancelRequested() = true;
        if (e->type() == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton && onCancelButton(m->globalPosition().toPoint()))
                cancelRequested() = true;
        }
        return true;
    }

  private:
    static bool onCancelButton(const QPoint& global) {
        if (!Login.IsLoaded()) return false;
        LoginForm* f = Login.instance();
        for (forms::Control* c : {static_cast<forms::Control*>(f->cmdCancel),
                                  static_cast<forms::Control*>(f->lbl_cmdCancel)}) {
            QWidget* w = c ? c->widget() : nullptr;
            if (w && w->isVisible() &&
                QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(global))
                return true;
        }
        return false;
    }
};

// While the sign-in window waits busy (switched off as a whole), its Cancel button is shown as
// the live button it is during a lookup: every other control is switched off one by one and
// the window on. No input reaches it meanwhile (the filter above holds it all back).
class CancelShownLive {
  public:
    CancelShownLive() {
        if (!Login.IsLoaded()) return;
        LoginForm* f = Login.instance();
        QWidget* top = f->window();
        if (!top || top->isEnabled() || !f->cmdCancel || !f->lbl_cmdCancel) return;
        const QList<QWidget*> live = {f->cmdCancel->widget(), f->lbl_cmdCancel->widget(),
                                      f->Animation1 ? f->Animation1->widget() : nullptr};
        auto onWayToLive = [&](QWidget* w) {
            for (QWidget* l : live)
                if (l && (w == l || w->isAncestorOf(l) || l->isAncestorOf(w))) return true;
            return false;
        };
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (onWayToLive(w) || w->testAttribute(Qt::WA_ForceDisabled)) continue;
            w->setEnabled(false);
            switched_ << w;
        }
        top->setEnabled(true);
        top_ = top;
    }
    ~CancelShownLive() {
        if (!top_) return;
        top_->setEnabled(false);
        for (const QPointer<QWidget>& w : switched_)
            if (w) w->setEnabled(true);
    }

  private:
    QPointer<QWidget> top_;
    QList<QPointer<QWidget>> switched_;
};

// What holds for the whole of a wait of the sign-in (for a server, or for the account store):
// the windows repaint and run their timers, Esc and the Cancel button ask to cancel, and no
// other input reaches a window.
class SignInWait {
  public:
    static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

  private:
    LookupWaitFilter filter_;
    CancelShownLive cancelShown_;
};

// Gives the client the hooks of one lookup for as long as it runs.
class LookupHooks {
  public:
    explicit LookupHooks(IWebClient* client) : client_(client) {
        client_->WhileWaiting = [] { SignInWait::Pump(); };
        client_->Cancelled = [] { return cancelRequested(); };
    }
    ~LookupHooks() {
        client_->WhileWaiting = nullptr;
        client_->Cancelled = nullptr;
    }

  private:
    IWebClient* client_;
    SignInWait wait_;
};

// A wait of the sign-in for the account store's lock, held as a lookup's wait is.
class StoreLockWait : public LocalStore::LockWaiter {
  public:
    bool KeepWaiting() override {
        SignInWait::Pump();
        return !SignInStopped();
    }
    void RanOut() override { storeBusy() = true; }
    void Working() override { SignInWait::Pump(); }

  private:
    SignInWait wait_;
};

// A stopped sign-in gives a wait up at its first ask (work already under way still keeps the
// windows painted).
class StoppedSignInWait : public LocalStore::LockWaiter {
  public:
    bool KeepWaiting() override { return false; }
    void Working() override { SignInWait::Pump(); }

  private:
    SignInWait wait_;
};

// The trace line of a refused name; the name itself stays out of it.
void refuseName(const char* which) {
    Options->WriteTrace(QStringLiteral("The ") + QLatin1String(which) +
                        QStringLiteral(" cannot be used as a folder name; the sign-in stopped."));
}
}  // namespace

bool SignInCancelRequested() {
    return cancelRequested();
}

void SetSignInCancelRequested(bool requested) {
    cancelRequested() = requested;
}

bool SignInStoreBusy() {
    return storeBusy();
}

void SetSignInStoreBusy(bool busy) {
    storeBusy() = busy;
}

bool SignInStopped() {
    return cancelRequested() || storeBusy();
}

LocalStore::LockWaitScope SignInStoreWaits() {
    return LocalStore::LockWaitScope([]() -> std::unique_ptr<LocalStore::LockWaiter> {
        if (SignInStopped()) return std::make_unique<StoppedSignInWait>();
        return std::make_unique<StoreLockWait>();
    });
}

bool CheckLoginData() {
    if (Login->txtUserName->Text().isEmpty()) {
        step([&] { MesgBox->UniHyperLink1->setVisible(true); });
        showMessage(GetMessageText(502), 2);
        step([&] {
            if (MesgBox.IsLoaded()) MesgBox.instance()->UniHyperLink1->setVisible(false);
        });
        return false;
    }
    if (Login->txtPassword->Text().isEmpty()) {
        showMessage(GetMessageText(503), 2);
        return false;
    }
    return true;
}

bool IsValidEmail(const QString& text) {
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 0) return false;
    if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('.')) return false;
    if (at + 2 >= text.size()) return false;
    return text.indexOf(QLatin1Char('.'), at + 2) >= 0;
}

QString URLEncode(const QString& text) {
    const QString t = platform::Trim(text);
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        const ushort u = ch.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
            out += ch;
            continue;
        }
        int code = platform::AnsiCode(ch);
        // A surrogate pair is one character; like every character the code page cannot
        // write, it becomes "?".
        if (ch.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) ++i;
        if (code < 0) code = '?';
        out += code < 16 ? QStringLiteral("%0") : QStringLiteral("%");
        out += QString::number(code, 16).toUpper();
    }
    return out;
}

void ReadAccountLookupReply(const QString& reply, QString& name, QString& password,
                            QString& quotaMB) {
    if (!reply.contains(QLatin1String("kestrix"), Qt::CaseInsensitive)) return;
    const QStringList fields = reply.split(QLatin1Char(':'));
    if (fields.size() > 1) name = fields.at(1);
    if (fields.size() > 2) password = fields.at(2);
    if (fields.size() > 3) {
        // The quota in bytes becomes megabytes; a field that is not a number stays as it is.
        quotaMB = fields.at(3);
        std::optional<double> bytes = platform::ParseNumber(fields.at(3).trimmed());
        if (bytes) quotaMB = NumberText(*bytes / 1048576.0);
    }
}

bool IsSafeNameComponent(const QString& name) {
    const QString n = platform::Trim(name);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") ||
        n.contains(QLatin1Char('/')))
        return false;
    // No control character at all (NUL, CR, LF, TAB, DEL, the C1 range): a name from a web
    // reply names a folder and a file of the data folder.
    for (QChar c : n)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

bool IsCacheAccessDenied(const QString& errorText) {
    return errorText.compare(QLatin1String("Cache Access Denied."), Qt::CaseInsensitive) == 0;
}

QString LookupRequest(IWebClient* client, const QString& host, const QString& path,
                      const QString& query, QString& errorText) {
    if (!client || SignInStopped()) return {};
    try {
        LookupHooks hooks(client);
        QString reply = client->Request(host, path, query, 3, errorText, 0);
        // A reply is one line: the line end that servers put after it (CR LF or LF) is no part
        // of it.
        while (reply.endsWith(QLatin1Char('\n')) || reply.endsWith(QLatin1Char('\r')))
            reply.chop(1);
        return reply;
    } catch (...) {
        return {};
    }
}

QString ApplyCacheRule(IWebClient* client, const QString& host, const QString& path,
                       const QString& query, const QString& reply, QString& errorText) {
    if (!IsCacheAccessDenied(errorText)) return reply;
    errorText = QStringLiteral("Cache Access Denied.");
    const QString again = LookupRequest(client, host, path, query, errorText);
    errorText.clear();
    return again;
}

void ShowSettingsUnreadable(const QString& errorText) {
    Options->WriteTrace(QStringLiteral("Error in the sign-in: ") + errorText);
    showMessage(kSignInSettingsUnreadableText, 3);
}

bool ShowStoreUnreadable(const QString& errorText) {
    if (IsServiceSettingsUnreadable(errorText)) {
        ShowSettingsUnreadable(errorText);
        return true;
    }
    if (!errorText.startsWith(LocalStore::kUnreadableText)) return false;
    Options->WriteTrace(QStringLiteral("Error in the account lookup: ") + errorText);
    showMessage(LocalStore::kUnreadableText, 3);
    return true;
}

std::optional<bool> LoginStep1(QString name, QString password, short sslFlag, short rememberFlag) {
    // Every statement that fails is passed over; a failed request leaves its reply empty. Only
    // service settings that cannot be read stop the sign-in here: no default may take the place
    // of the hosts, the store or the proxy they name.
    name.remove(QChar(10));
    QString settingsError;
    auto settingsStep = [&](const auto& f) {
        try {
            f();
        } catch (const std::exception& e) {
            if (IsServiceSettingsUnreadable(e) && settingsError.isEmpty())
                settingsError = ErrDescription(e);
        } catch (...) {
        }
    };
    IWebClient* web = nullptr;
    settingsStep([&] { web = objWebRequest.get(); });
    QString host;
    settingsStep([&] { host = AccountServerHost(); });

    // The password goes only where nobody on the way can read it; otherwise the sign-in stops
    // here, before anything is sent, and says why.
    QString exposure;
    settingsStep([&] {
        exposure = StandardWebClient::PasswordExposure(host, CurrentWebClientSettings().proxy);
    });
    if (!settingsError.isEmpty()) {
        ShowSettingsUnreadable(settingsError);
        return std::nullopt;
    }
    if (!exposure.isEmpty()) {
        showMessage(exposure, 3);
        return std::nullopt;
    }

    QString err;
    const QString query = QStringLiteral("user=") + URLEncode(platform::Trim(name)) +
                          QStringLiteral("&pass=") + URLEncode(platform::Trim(password));
    QString reply = LookupRequest(web, host, kAccountLookupPath, query, err);
    if (reply.isEmpty()) {
        err.clear();
        reply = LookupRequest(web, host, kAccountLookupPath, query, err);
    }
    reply = ApplyCacheRule(web, host, kAccountLookupPath, query, reply, err);

    if (reply.isEmpty()) {
        if (!ShowStoreUnreadable(err)) showMessage(kLoginRefusedText, 3);
        return std::nullopt;
    }
    if (reply.compare(QLatin1String("windows_user"), Qt::CaseInsensitive) == 0) {
        showMessage(kWindowsAccountText, 3);
        return std::nullopt;
    }
    ReadAccountLookupReply(reply, name, password, strQuotaTotalMB);

    // Names become folder and file names of the account: one plain name each, or nothing.
    QString loginText;
    step([&] { loginText = platform::Trim(Login->txtUserName->Text()); });
    const QString trimmedName = platform::Trim(name);
    if ((!trimmedName.isEmpty() && !IsSafeNameComponent(trimmedName)) ||
        (!loginText.isEmpty() && !IsSafeNameComponent(loginText))) {
        refuseName("account or sign-in name");
        showMessage(kLoginRefusedText, 3);
        return std::nullopt;
    }

    step([&] { SetProductTitles(); });
    step([&] {
        Options->Opt_WriteInto_TransferLog(
            QStringLiteral("Program version being used: ") + QStringLiteral("1.0.0"), 4);
    });
    step([&] { QDir::setCurrent(AppPath()); });
    step([&] { InitApplication(); });
    strLoadingOption = QStringLiteral("1");

    QString account;
    if (!trimmedName.contains(QLatin1Char('@'))) {
        account = trimmedName;
    } else if (!IsValidEmail(trimmedName.toLower())) {
        showMessage(GetMessageText(500), 0);
    } else {
        err.clear();
        const QString emailQuery = QStringLiteral("email=") + URLEncode(trimmedName.toLower());
        QString found = LookupRequest(web, host, kEmailUserPath, emailQuery, err);
        found = ApplyCacheRule(web, host, kEmailUserPath, emailQuery, found, err);
        const QString t = platform::Trim(found);
        if (t.isEmpty() && IsServiceSettingsUnreadable(err)) {
            ShowSettingsUnreadable(err);
            return std::nullopt;
        } else if (t.isEmpty()) {
            showMessage(GetMessageText(498) + trimmedName + GetMessageText(526), 0);
        } else if (t.contains(QLatin1String("too many rows"), Qt::CaseInsensitive)) {
            // Several accounts share the address: the user has to give the account name.
            showMessage(GetMessageText(499), 2);
            return std::nullopt;
        } else {
            account = found.trimmed();
            if (!IsSafeNameComponent(account)) {
                refuseName("account name of the e-mail address");
                showMessage(kLoginRefusedText, 3);
                return std::nullopt;
            }
        }
    }

    step([&] {
        DoEvents();
        DoEvents();
    });
    bool result = false;
    step([&] { result = LoginToServer(account, password, sslFlag, rememberFlag); });
    strCurrentScreen = QStringLiteral("Main");
    return result;
}
