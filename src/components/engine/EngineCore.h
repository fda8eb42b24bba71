#pragma once
// Inside of the local-store engine: the state one engine instance shares with its running
// operations, and the helpers the operations have in common.
//
// The client may sign out, sign in again or even destroy the engine from inside a callback.
// Every operation therefore holds its own reference to the state and, after each callback,
// asks its OpGuard whether the session it started in is still the current one; it never
// touches the engine object itself.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "components/engine/LocalStore.h"
#include "components/engine/RemotePath.h"
#include "components/engine/StoreFs.h"
#include "platform/Collection.h"

namespace engine {

struct EngineState {
    QString storeFolderOverride;  // set by the constructor; empty: EngineStoreFolder()
    QString programFolder;        // from Init; empty: the platform's program folder
    QString appType = QStringLiteral("OrvaneQM");
    int mode = 1;

    bool signedIn = false;
    QString loginName;    // the account name as the client gave it (used in remote paths)
    QString accountName;  // the name as stored (names the folder)
    bool subAccount = false;
    bool snapshots = false;  // EnableVersioning: earlier versions shown in listings
    bool certFailure = false;
    quint64 generation = 0;  // changes at every sign-in, sign-out and destruction
    bool destroyed = false;

    QString lastError;

    // Set by an operation that keeps records while it runs (a restore's session log): writes
    // them out whole, with their ending, at once. The session can be closed from inside one of
    // the operation's callbacks, and the client may end the process right after that without
    // ever returning into the operation.
    std::function<void()> endRunning;
    // Ends the current session: the running operation's records are completed first, then the
    // generation changes, which operations still on the stack see through their OpGuard.
    void EndSession();

    QString StoreFolder() const;
    // <program folder>/<application type>, created owner-only on demand.
    QString DataFolder() const;
    bool EnsureDataFolder() const;

    // One line in <data folder>/EngineLog.txt. Never give it a password.
    void Log(const QString& line) const;
    // Keeps the error text for GetErrorText (one line) and logs it.
    void Fail(const QString& text);
};

// Hands endRunning to an operation for as long as it runs.
class RunningOperation {
  public:
    RunningOperation(EngineState& s, std::function<void()> end)
        : s_(s), previous_(std::exchange(s.endRunning, std::move(end))) {}
    ~RunningOperation() { s_.endRunning = std::move(previous_); }
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

  private:
    EngineState& s_;
    std::function<void()> previous_;
};

class OpGuard {
  public:
    explicit OpGuard(std::shared_ptr<EngineState> s) : s_(std::move(s)), gen_(s_->generation) {}
    EngineState& st() { return *s_; }
    // False once the engine was signed out, signed in anew or destroyed since the start.
    bool alive() const { return !s_->destroyed && s_->generation == gen_; }

  private:
    std::shared_ptr<EngineState> s_;
    quint64 gen_;
};

// Open folders of the signed-in account.
struct AccountDirs {
    storefs::Fd files;
    storefs::Fd versions;  // invalid when the account has no versions folder, or it failed
    // Why the versions folder, which exists, could not be opened (errno; 0: it is open or does
    // not exist). A step that needs the earlier versions then fails rather than take them as
    // none.
    int versionsError = 0;
    storefs::Fd account;  // users/<account>
    // Who what the engine makes in the store is given to (a run as root on a user's store).
    std::optional<storefs::ItemOwner> owner;
};
std::optional<AccountDirs> OpenAccount(EngineState& s);
// Opens the folder of earlier versions that stands for `parts` (folder names below Files): 0
// with *out open, or with *out invalid when there are none (the account has no versions folder,
// or this folder has no earlier versions); otherwise the error that kept the account's versions
// folder or this one from being opened. Only a folder that does not exist holds no versions.
int OpenVersionsDir(const AccountDirs& dirs, const QStringList& parts, storefs::Fd* out);

// An existing item of the account, found from a parsed remote path.
struct Located {
    QStringList parts;        // names below the files root, as found on disk
    bool inVersions = false;  // an earlier version (a snapshot), kept under Versions/
    storefs::Stat st;
    storefs::Fd parent;  // the folder holding it (the files root itself for the root)
    bool isRoot() const { return parts.isEmpty(); }
};
// Finds the item a parsed path names (its one reading: see RemotePath.h). A symbolic link
// anywhere on the way is refused, never followed. Earlier versions are found only for file
// paths.
std::optional<Located> Locate(const AccountDirs& dirs, const remotepath::Parsed& path,
                              const QString& shown, QString* error);

// Opens a located folder (the files root for the root).
storefs::Fd OpenLocatedDir(const AccountDirs& dirs, const Located& where);
// The parsed path of the folder that holds the item (the root for a top-level item).
remotepath::Parsed ParentOf(const remotepath::Parsed& path);

// Parses a full remote path of the signed-in account.
std::optional<remotepath::Parsed> ParseAccountPath(EngineState& s, const QString& path);

// "12.34 MB"-style size text (two decimals; a count equal to a unit boundary stays in the
// lower unit).
QString SizeText(double bytes);
// "hh:mm:ss" (hours not limited).
QString ClockText(qint64 seconds);

// Sets key=value in a section of a small INI file, keeping the rest of the file; the file is
// replaced atomically and owner-only.
bool SetIniValue(const QString& file, const QString& section, const QString& key,
                 const QString& value, QString* error);

// Begins a step that changes the signed-in account's files (see LocalStore::FileChange). A step
// that cannot begin fails with the reason (the busy text when the store stayed locked) and
// changes nothing.
bool BeginFileChange(EngineState& s, LocalStore::FileChange& change,
                     const LocalStore::FileChange::Check& check = {}, qint64 adds = 0,
                     bool exclusive = false);
// Settles the account's used space once the step's files changed (or failed to); delta as for
// LocalStore::FileChange::Finish. A count that cannot be written is logged and stays unknown, so
// that the next reader counts it.
void FinishFileChange(EngineState& s, LocalStore::FileChange& change, std::optional<qint64> delta);
// Fails the operation because the store stayed locked; detail (the store's own text) is logged.
void FailBusy(EngineState& s, const QString& detail);

// Signs in (checks the account and password) and starts a new session.
bool SignIn(EngineState& s, const QString& user, const QString& password);
// For the operations that carry the account and password: signs in when not signed in,
// refuses another account than the signed-in one.
bool EnsureSignedInAs(EngineState& s, const QString& user, const QString& password);

short RunRestore(const std::shared_ptr<EngineState>& state, StringCollection& items,
                 double& totalBytes, const QString& destination);
bool RunSearch(const std::shared_ptr<EngineState>& state, const QString& path);

}  // namespace engine
