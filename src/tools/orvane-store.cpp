// orvane-store: administers a local store (the folder the default engine serves accounts from).
//
//   orvane-store create STORE
//   orvane-store add-account STORE NAME --email ADDRESS --quota SIZE [--status STATUS]
//                [--edition TEXT] [--sub-account] [--password-stdin]
//   orvane-store set-password STORE NAME              (the password is read from standard input)
//   orvane-store set-account STORE NAME [--email ADDRESS] [--quota SIZE] [--status STATUS]
//                [--edition TEXT] [--sub-account yes|no]
//   orvane-store has-account STORE NAME               (exit status 0 when it exists, 1 when not)
//   orvane-store list STORE
//   orvane-store import STORE NAME LOCAL_FOLDER [--to FOLDER/BELOW/FILES]
//   orvane-store set-aside-record STORE NAME
//
// SIZE is a byte count, optionally with K, M, G or T (powers of 1024; "2G", "2GB", "500M").
// STATUS is active, canceled or expired. Passwords are never taken from the command line.
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include "components/engine/LocalStore.h"
#include "components/engine/StoreFs.h"

namespace {

// The exit status for bad usage, beside 1 for failures and 0 for success.
constexpr int kUsage = 2;
// Checked by checkPassword before LocalStore::PasswordProblem is asked.
constexpr int kMinPasswordLength = 8;

// Both writers convert to the local 8-bit encoding; err also puts the program name in front.
void out(const QString& s) {
    std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData());
}
void err(const QString& s) {
    std::fprintf(stderr, "orvane-store: %s\n", s.toLocal8Bit().constData());
}

// Always returns kUsage, so callers can return usage() directly.
int usage() {
    std::fprintf(
        stderr,
        "usage:\n"
        "  orvane-store create STORE\n"
        "  orvane-store add-account STORE NAME --email ADDRESS --quota SIZE [--status STATUS]\n"
        "               [--edition TEXT] [--sub-account] [--password-stdin]\n"
        "  orvane-store set-password STORE NAME   (password read from standard input)\n"
        "  orvane-store set-account STORE NAME [--email ADDRESS] [--quota SIZE] [--status STATUS]\n"
        "               [--edition TEXT] [--sub-account yes|no]\n"
        "  orvane-store has-account STORE NAME\n"
        "  orvane-store list STORE\n"
        "  orvane-store import STORE NAME LOCAL_FOLDER [--to FOLDER/BELOW/FILES]\n"
        "  orvane-store set-aside-record STORE NAME\n"
        "SIZE: bytes, or with K, M, G, T (powers of 1024). STATUS: active, canceled, expired.\n");
    return kUsage;
}

std::optional<qint64> parseSize(QString text) {
    // Trimmed and upper-cased first, so " 2gb " becomes "2GB".
    text = text.trimmed().toUpper();
    // A trailing B is dropped only after a non-digit. "2GB" becomes "2G", while "2B" keeps its B
    // and then fails as a number.
    if (text.endsWith(QLatin1Char('B')) && text.size() > 1 && !text.at(text.size() - 2).isDigit())
        text.chop(1);
    qint64 factor = 1;
    if (!text.isEmpty()) {
        switch (text.back().toLatin1()) {
            case 'K':
                factor = 1LL << 10;
                break;
            case 'M':
                factor = 1LL << 20;
                break;
            case 'G':
                factor = 1LL << 30;
                break;
            case 'T':
                factor = 1LL << 40;
                break;
            default:
                break;
        }
        // For "2G" the factor is 2^30 and the text left to parse is "2".
        if (factor > 1) text.chop(1);
    }
    bool ok = false;
    qint64 n = text.toLongLong(&ok);
    // The limit is tested by division, so n * factor cannot overflow. With T the largest accepted
    // count is 8388607, so "8388608T" is refused. Negative numbers and an empty text are refused
    // as well.
    if (!ok || n < 0 || n > (std::numeric_limits<qint64>::max() / factor)) return std::nullopt;
    return n * factor;
}

// Reads one line from standard input; on a terminal the typing is not echoed (a terminal that
// cannot stop echoing is not read from).
std::optional<QString> readPassword() {
    // Only a terminal gets a prompt and has its echo turned off; piped input is read as it comes.
    const bool tty = ::isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::fprintf(stderr, "Password: ");
        std::fflush(stderr);
        // hidden ends up true only when both reading and setting the terminal attributes succeed.
        bool hidden = ::tcgetattr(STDIN_FILENO, &old) == 0;
        if (hidden) {
            termios quiet = old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH discards input typed ahead before echo goes off.
            hidden = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
        if (!hidden) {
            std::fprintf(stderr, "\n");
            err(
                QStringLiteral("the terminal cannot hide the typing; give the password through a "
                               "pipe."));
            return std::nullopt;
        }
    }
    std::string line;
    // Reads one line only. getline already drops the newline, so the loop below mostly removes a
    // carriage return left by CR LF input.
    bool got = bool(std::getline(std::cin, line));
    if (tty) {
        // The password was read either way; a terminal left without echo is said.
        const bool echoes = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old) == 0;
        // errno is saved at once, before fprintf or err can change it.
        const int why = errno;
        std::fprintf(stderr, "\n");
        if (!echoes)
            err(QStringLiteral("the terminal cannot be set to show the typing again (%1); the "
                               "password was read. \"stty echo\" shows the typing again.")
                    .arg(storefs::ErrnoText(why)));
    }
    // Only end of input with nothing read gives no password. An empty line gives "", which
    // checkPassword then refuses as too short.
    if (!got && line.empty()) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    QString pw = QString::fromUtf8(line.data(), qsizetype(line.size()));
    // The narrow copy is overwritten once the QString holds the text.
    std::fill(line.begin(), line.end(), '\0');
    return pw;
}

// Refuses, with the reason, a password that an account could never sign in with.
bool checkPassword(const QString& pw) {
    // The length is counted in QString characters, that is, UTF-16 units.
    if (pw.size() < kMinPasswordLength) {
        err(QStringLiteral("the password must have at least %1 characters.")
                .arg(kMinPasswordLength));
        return false;
    }
    // An empty text from PasswordProblem means it has no objection.
    const QString problem = LocalStore::PasswordProblem(pw);
    if (!problem.isEmpty()) {
        err(problem);
        return false;
    }
    return true;
}

// The parsed command line holds positional arguments in order, one value per valued option, and
// the flags present. A repeated option keeps its last value, since QHash::insert replaces.
struct Options {
    QStringList positional;
    QHash<QString, QString> values;  // --key value
    QSet<QString> flags;             // --flag
};

// Options that take a value, and options that stand alone.
const QSet<QString> kValued{QStringLiteral("--email"), QStringLiteral("--quota"),
                            QStringLiteral("--status"), QStringLiteral("--edition"),
                            QStringLiteral("--to")};
// --sub-account is in neither set; parseOptions treats it as a flag or as a valued option
// depending on the command.
const QSet<QString> kFlags{QStringLiteral("--password-stdin")};

std::optional<Options> parseOptions(const QStringList& args, bool subAccountTakesValue) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Any option beginning with "--password" other than --password-stdin is refused, for
        // example "--password=x".
        if (a.startsWith(QLatin1String("--password")) && a != QLatin1String("--password-stdin")) {
            err(QStringLiteral(
                "passwords are read from standard input, never from the command line."));
            return std::nullopt;
        }
        if (a == QLatin1String("--sub-account")) {
            // Only set-account passes true, so only there does --sub-account take yes or no;
            // everywhere else it is a flag.
            if (subAccountTakesValue) {
                if (i + 1 >= args.size()) {
                    err(QStringLiteral("--sub-account needs yes or no."));
                    return std::nullopt;
                }
                // The next argument is taken as the value even when it begins with "--".
                o.values.insert(a, args[++i]);
            } else {
                o.flags.insert(a);
            }
            continue;
        }
        if (kValued.contains(a)) {
            if (i + 1 >= args.size()) {
                err(QStringLiteral("%1 needs a value.").arg(a));
                return std::nullopt;
            }
            o.values.insert(a, args[++i]);
            continue;
        }
        if (kFlags.contains(a)) {
            o.flags.insert(a);
            continue;
        }
        // Unknown "--" options are refused, while a lone "-" or "-x" goes to the positional list.
        if (a.startsWith(QLatin1String("--"))) {
            err(QStringLiteral("unknown option %1.").arg(a));
            return std::nullopt;
        }
        o.positional << a;
    }
    return o;
}

// Applies --email, --quota, --status, --edition and --sub-account to an account record.
bool applyFields(const Options& o, StoreAccount& a) {
    // Each field changes only when its option was given, so set-account leaves the others as they
    // are. The function stops at the first bad value, and fields applied before it stay changed in
    // the record.
    if (o.values.contains(QStringLiteral("--email"))) {
        a.email = o.values.value(QStringLiteral("--email")).trimmed();
        if (!LocalStore::IsValidFieldText(a.email)) {
            err(QStringLiteral("the e-mail address cannot be stored."));
            return false;
        }
    }
    if (o.values.contains(QStringLiteral("--quota"))) {
        auto q = parseSize(o.values.value(QStringLiteral("--quota")));
        if (!q) {
            err(QStringLiteral("\"%1\" is not a size.")
                    .arg(o.values.value(QStringLiteral("--quota"))));
            return false;
        }
        a.quotaBytes = *q;
    }
    if (o.values.contains(QStringLiteral("--status"))) {
        auto st = ParseAccountStatus(o.values.value(QStringLiteral("--status")));
        if (!st) {
            err(QStringLiteral("the status must be active, canceled or expired."));
            return false;
        }
        a.status = *st;
    }
    if (o.values.contains(QStringLiteral("--edition"))) {
        a.edition = o.values.value(QStringLiteral("--edition")).trimmed();
        if (!LocalStore::IsValidFieldText(a.edition)) {
            err(QStringLiteral("the edition cannot be stored."));
            return false;
        }
    }
    // The flag form can only set true; the valued form can set either.
    if (o.flags.contains(QStringLiteral("--sub-account"))) a.subAccount = true;
    if (o.values.contains(QStringLiteral("--sub-account"))) {
        // yes and no are accepted in any letter case.
        const QString v = o.values.value(QStringLiteral("--sub-account")).toLower();
        if (v != QLatin1String("yes") && v != QLatin1String("no")) {
            err(QStringLiteral("--sub-account takes yes or no."));
            return false;
        }
        a.subAccount = v == QLatin1String("yes");
    }
    return true;
}

bool openStore(LocalStore& store) {
    QString e;
    if (!store.Load(&e)) {
        err(e);
        return false;
    }
    return true;
}

// The named account of a store that opened; none (said) when it has no such account.
std::optional<StoreAccount> findAccount(const LocalStore& store, const QString& name) {
    auto a = store.Find(name);
    if (!a) err(QStringLiteral("there is no account \"%1\".").arg(name));
    return a;
}

int cmdCreate(const Options& o) {
    if (o.positional.size() != 1) return usage();
    LocalStore store(o.positional[0]);
    QString e;
    // Asked before Create so that the message can tell a new store from one that was there
    // already. Create reporting success on an existing store leads to the "exists already" text.
    const bool existed = store.Exists();
    if (!store.Create(&e)) {
        err(e);
        return 1;
    }
    out(existed ? QStringLiteral("The store %1 exists already.").arg(store.Folder())
                : QStringLiteral("Created the store %1.").arg(store.Folder()));
    return 0;
}

int cmdAddAccount(const Options& o) {
    if (o.positional.size() != 2) return usage();
    // Missing required options give kUsage without the store being opened.
    if (!o.values.contains(QStringLiteral("--email")) ||
        !o.values.contains(QStringLiteral("--quota"))) {
        err(QStringLiteral("add-account needs --email and --quota."));
        return kUsage;
    }
    LocalStore store(o.positional[0]);
    if (!openStore(store)) return 1;
    StoreAccount a;
    a.name = o.positional[1];
    if (!LocalStore::IsValidAccountName(a.name)) {
        err(QStringLiteral(
                "\"%1\" is not a valid account name (letters, digits, \".\", \"_\", \"-\"; "
                "starting with a letter or digit; at most 64).")
                .arg(a.name));
        return 1;
    }
    // The default edition, which --edition replaces.
    a.edition = QStringLiteral("Standard");
    if (!applyFields(o, a)) return 1;
    // Without --password-stdin the account gets no hash, and the message after the add says so.
    if (o.flags.contains(QStringLiteral("--password-stdin"))) {
        auto pw = readPassword();
        if (!pw) {
            err(QStringLiteral("no password on standard input."));
            return 1;
        }
        if (!checkPassword(*pw)) return 1;
        a.passwordHash = LocalStore::HashPassword(*pw);
    }
    a.usedBytes = 0;
    QString e;
    if (!store.AddAccount(a, &e)) {
        err(e);
        return 1;
    }
    out(QStringLiteral("Added the account %1.").arg(a.name));
    if (a.passwordHash.isEmpty())
        out(QStringLiteral("It has no password yet; set one with set-password before signing in."));
    return 0;
}

int cmdSetPassword(const Options& o) {
    if (o.positional.size() != 2) return usage();
    LocalStore store(o.positional[0]);
    if (!openStore(store)) return 1;
    auto a = findAccount(store, o.positional[1]);
    if (!a) return 1;
    auto pw = readPassword();
    if (!pw) {
        err(QStringLiteral("no password on standard input."));
        return 1;
    }
    if (!checkPassword(*pw)) return 1;
    // Hashed before the store is changed, so the callback only sets the field.
    const QString hash = LocalStore::HashPassword(*pw);
    QString e;
    // Only the password changes, in the record as it stands when written.
    if (!store.ChangeAccount(
            a->name,
            [&](StoreAccount& now, QString*) {
                // now is the record as stored when the change is written; every other field stays
                // as it is there.
                now.passwordHash = hash;
                return true;
            },
            &e)) {
        err(e);
        return 1;
    }
    out(QStringLiteral("Set the password of %1.").arg(a->name));
    return 0;
}

int cmdSetAccount(const Options& o) {
    if (o.positional.size() != 2) return usage();
    LocalStore store(o.positional[0]);
    if (!openStore(store)) return 1;
    auto a = findAccount(store, o.positional[1]);
    if (!a) return 1;
    // This first run works on the copy only, so bad options are reported before the store is
    // touched.
    if (!applyFields(o, *a)) return 1;  // checks the options before the store is locked
    QString e;
    // The options are applied to the record as it stands when written.
    if (!store.ChangeAccount(
            a->name, [&](StoreAccount& now, QString*) { return applyFields(o, now); }, &e)) {
        if (!e.isEmpty()) err(e);
        return 1;
    }
    out(QStringLiteral("Updated the account %1.").arg(a->name));
    return 0;
}

int cmdHasAccount(const Options& o) {
    if (o.positional.size() != 2) return usage();
    LocalStore store(o.positional[0]);
    // A missing store just means no, with status 1 and no message; a store that fails to load says
    // why.
    if (!store.Exists()) return 1;
    if (!openStore(store)) return 1;
    return store.Find(o.positional[1]) ? 0 : 1;
}

int cmdList(const Options& o) {
    if (o.positional.size() != 1) return usage();
    LocalStore store(o.positional[0]);
    if (!openStore(store)) return 1;
    for (const StoreAccount& a : store.Accounts()) {
        out(QStringLiteral("%1  email=%2  quota=%3  used=%4  status=%5  edition=%6  sub-account=%7 "
                           " password=%8")
                .arg(a.name, a.email)
                .arg(a.quotaBytes)
                .arg(a.usedBytes < 0 ? QStringLiteral("?") : QString::number(a.usedBytes))
                .arg(AccountStatusText(a.status),
                     a.edition.isEmpty() ? QStringLiteral("-") : a.edition,
                     a.subAccount ? QStringLiteral("yes") : QStringLiteral("no"),
                     a.passwordHash.isEmpty() ? QStringLiteral("not set") : QStringLiteral("set")));
    }
    return 0;
}

int cmdImport(const Options& o) {
    if (o.positional.size() != 3) return usage();
    LocalStore store(o.positional[0]);
    if (!openStore(store)) return 1;
    auto a = findAccount(store, o.positional[1]);
    if (!a) return 1;
    QStringList target;
    const QString to = o.values.value(QStringLiteral("--to"));
    // "--to a//b/" gives the target {"a", "b"}; without --to the target list is empty.
    for (const QString& p : to.split(QLatin1Char('/'), Qt::SkipEmptyParts)) target << p;
    ImportReport report;
    QString e;
    // The report and the notes are filled even when the import fails, and they are printed before
    // the error text.
    const bool imported = store.ImportFolder(a->name, o.positional[2], target, report, &e);
    // What the import settled before it began (a record of an interrupted step set aside).
    for (const QString& n : store.TakeNotes()) err(n);
    for (const QString& m : report.messages) err(m);
    if (!imported) {
        err(e);
        return 1;
    }
    out(QStringLiteral(
            "Imported into %1: %2 added, %3 replaced (earlier content kept as a version), "
            "%4 unchanged, %5 skipped, %6 failed.")
            .arg(a->name)
            .arg(report.added)
            .arg(report.replaced)
            .arg(report.unchanged)
            .arg(report.skipped)
            .arg(report.failed));
    // The store is loaded again to see the usage after the import; if that load fails, no warning
    // is given. A quota of 0 gets no warning.
    if (auto after = LocalStore(store.Folder()); after.Load(nullptr)) {
        if (auto acc = after.Find(a->name);
            acc && acc->quotaBytes > 0 && acc->usedBytes > acc->quotaBytes)
            err(QStringLiteral("warning: the account now holds more than its quota."));
    }
    // Any failed file gives status 1, even though the summary was printed.
    return report.failed > 0 ? 1 : 0;
}

// For an account whose record of an interrupted rename or folder delete cannot be completed
// (the engine's message names this command): the record goes aside, and the account's steps go on.
int cmdSetAsideRecord(const Options& o) {
    if (o.positional.size() != 2) return usage();
    LocalStore store(o.positional[0]);
    if (!openStore(store)) return 1;
    auto a = findAccount(store, o.positional[1]);
    if (!a) return 1;
    QString where, e;
    // where receives the location the record was set aside as, which the message below names.
    if (!store.SetAsideRecord(a->name, &where, &e)) {
        err(e);
        return 1;
    }
    out(QStringLiteral("Set the record of an interrupted rename or folder delete of %1 aside as %2; "
                       "what it names that was not in place yet stays where it is.")
            .arg(a->name, where));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // arguments() begins with the program itself, which is removed.
    args.removeFirst();
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    // Options are parsed before the command is checked, so a parse error gives kUsage even for an
    // unknown command.
    auto o = parseOptions(args, command == QLatin1String("set-account"));
    if (!o) return kUsage;
    int status = kUsage;
    if (command == QLatin1String("create"))
        status = cmdCreate(*o);
    else if (command == QLatin1String("add-account"))
        status = cmdAddAccount(*o);
    else if (command == QLatin1String("set-password"))
        status = cmdSetPassword(*o);
    else if (command == QLatin1String("set-account"))
        status = cmdSetAccount(*o);
    else if (command == QLatin1String("has-account"))
        status = cmdHasAccount(*o);
    else if (command == QLatin1String("list"))
        status = cmdList(*o);
    else if (command == QLatin1String("import"))
        status = cmdImport(*o);
    else if (command == QLatin1String("set-aside-record"))
        status = cmdSetAsideRecord(*o);
    else
        return usage();
    // What the command says (a listing, above all) must have reached its reader.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err(QStringLiteral("the output cannot be written."));
        // An output error turns success into 1 but keeps a failing status as it was.
        return status == 0 ? 1 : status;
    }
    return status;
}
