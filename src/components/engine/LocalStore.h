#pragma once
// The local store: a folder that stands in for the backup service.
//
//   <store>/accounts.ini                  one section per account (see StoreAccount)
//   <store>/users/<account>/Files/...     the backed-up files
//   <store>/users/<account>/Versions/...  earlier versions, mirroring Files; a version of
//                                         Files/a/report.txt is Versions/a/report (<stamp>).txt
//
// The store folder and everything in it are owner-only. What this class makes in a store from
// a process run as root is given to the store folder's owner. The engine, the store
// tool and the in-process account lookups all go through this class.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Other: the account's record holds no status the store knows (none at all, or an unknown
// word); such an account cannot sign in.
enum class AccountStatus { Active, Canceled, Expired, Other };

struct StoreAccount {
    QString name;          // as created; look-ups ignore case
    QString passwordHash;  // "pbkdf2-sha256$<iterations>$<salt>$<key>", empty: cannot sign in
    QString email;
    qint64 quotaBytes = 0;
    AccountStatus status = AccountStatus::Active;
    QString unknownStatus;  // with status Other: the word found in the file, kept when saved
    QString edition;
    bool subAccount = false;
    qint64 usedBytes = -1;  // count of stored bytes (files and versions); -1 not counted
    // Kept by the steps that change the account's files (LocalStore::FileChange): while any of
    // them is at work or after one was killed, usedBytes is -1, usedBase holds the count from
    // before the first of them began (-1 when it was not known), usedAdd what they may add at
    // most (what copies and imports set out to store; deletes and moves add nothing), so that
    // usedBase + usedAdd bounds the account's bytes until the count is known again, and
    // usedMark names the step that began last.
    qint64 usedBase = -1;
    qint64 usedAdd = 0;
    QString usedMark;
};

QString AccountStatusText(AccountStatus s);
// "active", "canceled" (or "cancelled") or "expired", in any case; nothing for anything else.
std::optional<AccountStatus> ParseAccountStatus(const QString& text);

// Import results of one folder import.
struct ImportReport {
    int added = 0;         // new files
    int replaced = 0;      // changed files (the previous content kept as a version)
    int unchanged = 0;     // identical files left alone
    int skipped = 0;       // entries that cannot be stored (links, special files, bad names)
    int failed = 0;        // entries that could not be written
    QStringList messages;  // one line per skipped or failed entry
};

class LocalStore {
  public:
    explicit LocalStore(const QString& folder);

    // How long a read or change of accounts.ini waits while another program holds the store's
    // lock. Then it fails, saying that the store is busy, having read and changed nothing.
    static constexpr int kLockWaitMs = 5000;
    // The largest figure of stored bytes that can be real (1 EiB, more than any file system
    // this runs on holds); a larger one read from accounts.ini counts as not counted.
    static constexpr qint64 kMaxRealBytes = qint64(1) << 60;
    // What the store's users are told when accounts.ini cannot be read whole (the sign-in, the
    // account lookups): the store cannot be read, which is never a wrong name or password. The
    // lookups' error text goes on with the reason.
    static inline const QString kUnreadableText =
        QStringLiteral("The account store cannot be read.");

    // One wait for the store's lock, run as the waiting thread wants it: made when the lock is
    // found taken, asked every few milliseconds whether to wait on (false gives the wait up at
    // once), told when the wait has run out, and dropped when the wait ends. The lock itself is
    // waited for in the kernel by a helper thread meanwhile.
    class LockWaiter {
      public:
        virtual ~LockWaiter() = default;
        virtual bool KeepWaiting() = 0;
        virtual void RanOut() {}
        // Called every few milliseconds while the thread's long work on the store (the walk of
        // an account's files) runs on a helper thread, so that the windows stay painted as
        // they do during a wait. The work itself cannot be given up.
        virtual void Working() {}
    };
    // While it lives, the waits of the thread that made it for the store's lock use the waiters
    // it makes (a window's thread keeps its windows answering). Without one the thread waits in
    // the kernel.
    class LockWaitScope {
      public:
        explicit LockWaitScope(std::function<std::unique_ptr<LockWaiter>()> makeWaiter);
        ~LockWaitScope();
        LockWaitScope(const LockWaitScope&) = delete;
        LockWaitScope& operator=(const LockWaitScope&) = delete;
        std::unique_ptr<LockWaiter> MakeWaiter() const { return make_(); }
        // Whether the calling thread's waits use the waiters of a scope.
        static bool Active();

      private:
        std::function<std::unique_ptr<LockWaiter>()> make_;
        const LockWaitScope* previous_;
    };

    const QString& Folder() const { return folder_; }

    // Account names: 1 to 64 characters, letters, digits, ".", "_" and "-", starting with a
    // letter or digit. They name a folder, so nothing else is allowed.
    static bool IsValidAccountName(const QString& name);
    // A text value of accounts.ini (e-mail, edition): no control characters, at most 254.
    static bool IsValidFieldText(const QString& text);
    // Whether a file or folder name can be kept in the store and carried in a listing: not
    // empty, not "." or "..", no "/", ">" or control characters, at most 255 bytes, and the
    // same holds for its percent-decoded form.
    static bool IsValidItemName(const QString& name);

    // Why a password cannot be given to an account ("" when it can): the sign-in must be able
    // to carry it to the account lookup and back unchanged, so it holds no control character,
    // no ":" (the lookup's answer separates its fields with it), no blank at either end (the
    // sign-in trims them) and only characters of the Windows-1252 code page (the lookup's
    // query is written in it).
    static QString PasswordProblem(const QString& password);
    // PBKDF2-HMAC-SHA256 with a fresh random salt.
    static QString HashPassword(const QString& password);
    // Compares in constant time; false for an empty or malformed hash. A password that matched
    // the same stored hash before is answered from memory until ForgetVerifiedPasswords, so
    // that the steps of one sign-in derive the key once (wrong passwords are never remembered).
    static bool VerifyPassword(const QString& password, const QString& storedHash);
    // Forgets the passwords verified so far; the client calls it when a sign-in is complete.
    static void ForgetVerifiedPasswords();
    // How many PBKDF2 key derivations this process has done.
    static qint64 KeyDerivations();

    // The name a version of `original` gets for the stamp (UTC, second precision):
    // "report.txt" -> "report (2024-03-05 10-20-30).txt".
    static QString VersionName(const QString& original, qint64 stampSecsUtc);
    // The original name of a version name, or nothing when the name is not one; stamp gets
    // the version's time.
    static std::optional<QString> OriginalOfVersion(const QString& versionName,
                                                    qint64* stamp = nullptr);

    bool Exists() const;  // accounts.ini is there
    // Creates the folder, "users/" and an empty accounts.ini when missing (all owner-only).
    bool Create(QString* error);
    // accounts.ini is shared with other programs (the store tool, other clients): it is read
    // under a shared flock of <store>/accounts.lock, and every read-change-write holds an
    // exclusive one for the whole step and replaces the file by write-to-temporary and rename.
    //
    // Every step waits for the lock at most kLockWaitMs; when another program holds it longer,
    // or the thread's waiter gives the wait up, the step fails and Busy() says so. A rewrite
    // keeps the owner and mode of the file it replaces (a new file takes the store folder's
    // owner), and removes the temporary files that a writer killed mid-write left behind: while
    // the exclusive lock is held no other writer can be at work, so any there are stale.
    //
    // Reads accounts.ini. A missing store is an error, and so is a damaged file: a line that
    // is neither a section, an entry nor a comment, an entry outside any section, a section
    // that is no valid account name, an account or a key of one account given twice. An
    // account without a valid status gets status Other, and notes (when given) receive a line
    // that says so.
    bool Load(QString* error, QStringList* notes = nullptr);
    // Writes the accounts held in memory to accounts.ini atomically (temporary file, then
    // rename): owner-only when new, with the owner and mode of the file it replaces otherwise.
    bool Save(QString* error) const;

    // The last step failed because the store's lock stayed taken.
    bool Busy() const { return busy_; }

    QList<StoreAccount> Accounts() const { return accounts_; }
    std::optional<StoreAccount> Find(const QString& name) const;  // ignores case
    QList<StoreAccount> FindByEmail(const QString& email) const;  // ignores case
    // Adds the account and creates its folders; fails when the name is taken (in any case),
    // also by an account another program added since this one loaded.
    bool AddAccount(const StoreAccount& account, QString* error);
    // Changes one account as a single step: the file is read afresh under the exclusive lock,
    // `change` edits the account's current record (returning false, with *error set, leaves
    // the file as it was) and the file is written back. The name cannot change. Callers change
    // only the fields they mean to, so that another program's change to the rest is kept.
    bool ChangeAccount(const QString& name,
                       const std::function<bool(StoreAccount&, QString*)>& change, QString* error);
    // Replaces the stored record of the same name with the whole of `account`.
    bool UpdateAccount(const StoreAccount& account, QString* error);

    // Folders of an account (by its stored name).
    QString AccountFolder(const QString& storedName) const;

    // Sum of the account's stored bytes (Files and Versions): a walk of its folders, which
    // holds no lock of the store. complete (when given) is set false when a part of them could
    // not be read, which the sum then leaves out. Run from a thread with a LockWaitScope, the
    // walk runs on a helper thread while the scope's waiter is told Working().
    qint64 CountUsedBytes(const QString& storedName, bool* complete = nullptr) const;
    // Counts the used bytes again. The count is stored in accounts.ini only when no step is
    // changing the account's files (see FileChange) and the whole account could be read; the
    // walk then holds the account's change lock exclusively (steps of that account wait for it
    // as for a lock), never the store's lock, which is taken only to read and write
    // accounts.ini. While a step is at work, *used gets the count of the moment and accounts.ini
    // keeps the count unknown for the last such step to settle. A count that could not look at
    // every part of the account is not known: *used gets -1. stored (when given) tells which it
    // was; a count that is not stored says why in *error.
    bool RecountUsedBytes(const QString& storedName, qint64* used, QString* error,
                          bool* stored = nullptr);
    // Counts and stores the used bytes as RecountUsedBytes does when no step is at work and no
    // other count is under way; otherwise leaves them to a later reader, without a walk.
    bool SettleUsedBytes(const QString& storedName, QString* error);

    // Runs a walk of the store's folders: on a thread with a LockWaitScope (a window's) on a
    // helper thread while the scope's waiter is told Working(), so that the windows stay
    // painted; on any other thread right there.
    static void RunWalk(const std::function<void()>& walk);
    // Called on the walking thread when a walk that counts an account's bytes enters a folder
    // directly inside the account's Files or Versions, with the account's name and the folder
    // ("Files/Docs"), for tests that need a walk to stay under way at a known point; none by
    // default.
    static void SetCountWalkObserver(
        std::function<void(const QString& account, const QString& folder)> observer);
    // Called by steps at points between two of their changes (ReachedStepPoint), with the
    // point's name, for tests that need another program to act right there or the step to be
    // killed there; none by default.
    static void SetStepPointObserver(std::function<void(const QString& point)> observer);
    static void ReachedStepPoint(const QString& point);

    // A step that changes the files of an account (a copy, a delete, a move or rename, a new
    // folder, an import). It keeps the account's used space true, also when several programs
    // change the account at once and when one of them is killed at any moment:
    //  - Begin takes the account's change lock (users/<account>/changes.lock) shared for as long
    //    as the step's files change (the kernel drops it when the process dies); then, under the
    //    store's exclusive lock for no longer than a read and write of accounts.ini, it checks
    //    the step (a copy's quota: the known count, or while other steps are at work the count
    //    from before them plus all they may add), marks the used space unknown and records what
    //    the step may add and a mark of its own. A step that finds no other at work (it can take
    //    the change lock exclusively) first removes what killed steps left in Incoming and, when
    //    the count is unknown, counts it from disk, holding the change lock exclusively meanwhile;
    //  - Finish writes a known count only when it can take the change lock exclusively (no other
    //    step is at work): the count from before plus the step's own change when the step began
    //    alone and nobody began since, otherwise a count from disk, made holding the change lock.
    //    While others are at work the count stays unknown, and the last of them settles it.
    // The change lock is always taken before the store's lock and never waited for while the
    // store's lock is held, and no walk of an account's folders holds the store's lock. An
    // unknown count is counted from disk by the next reader (RecountUsedBytes), which stores it
    // when no step is at work. A step killed before Finish leaves the count unknown, so it is
    // counted again. Copies are put together in users/<account>/Incoming and moved into place
    // when whole; what a killed copy left there is removed when no step is at work.
    //
    // A step that moves or removes items together with their earlier versions (a rename, a
    // folder delete) begins exclusively: it holds the change lock exclusively until it ends, so
    // no other step of the account is at work meanwhile, and every step finds an item and its
    // versions by their names only while it holds the lock. Before it changes anything it
    // records what it is about to do in users/<account>/moves.txt (RecordMoves,
    // RecordRemovals), naming each entry it moves or removes by its device and inode, and it
    // drops the record when it is done or has taken everything back (ForgetRecord). A step
    // killed in between leaves the record: the next step or count that takes the change lock
    // (a sign-in's too) completes it first (completeMoves, StepRecord.cpp). The direction comes
    // from where the recorded item is, never from a name alone: the earlier versions end where
    // the item is (under its new name when it moved, under the old one when it did not); the
    // versions of a deleted folder go once the folder's files are gone, and stay with a folder
    // whose delete did not get that far. A name that is taken meanwhile is settled without
    // losing anything (an earlier version takes the next free stamp of its file's name, a
    // folder of versions joins the one there), and a record that cannot be used (damaged, or
    // naming an item that is in neither place) is set aside as
    // moves.txt.set-aside-<UTC yyyyMMdd-HHmmss> (TakeNotes says so), so that no record ever
    // stops the account's steps for good. A completion that meets an error of the disk fails
    // the step, changing nothing else, and is tried again by the next one; SetAsideRecord lets
    // an account whose record stays out of reach go on without it.
    struct Move {
        QStringList from, to;  // folder and file names below users/<account>
    };
    class FileChange;
    static QString IncomingFolderName() { return QStringLiteral("Incoming"); }

    // What the steps of this object settled on their way (a record set aside, an earlier version
    // given a free name), one line each for the caller's log; they are handed out once.
    QStringList TakeNotes() { return std::exchange(notes_, {}); }
    // Sets the account's record of an interrupted step aside (see Move) while no step is at work
    // on the account, for an account whose record cannot be completed; *where gets the name it
    // was given. False, with the reason, when there is none, when a step is at work (Busy()) or
    // when it cannot be moved.
    bool SetAsideRecord(const QString& storedName, QString* where, QString* error);

    // Copies the content of a local folder into the account's files, below targetParts
    // (folder names below the files root; empty for the root). A file that exists with other
    // content is kept as a version first; identical files are left alone; links, special
    // files and names the store cannot carry are skipped. Used bytes are counted again.
    bool ImportFolder(const QString& storedName, const QString& localFolder,
                      const QStringList& targetParts, ImportReport& report, QString* error);

  private:
    bool readAccounts(QString* error, QStringList* notes = nullptr);  // the caller holds the lock
    bool writeAccounts(QString* error) const;                         // the caller holds it
    StoreAccount* findStored(const QString& name);
    // Reads accounts.ini under the store's shared lock and finds the account; false (with the
    // reason, Busy() when the store stayed locked) when it cannot.
    std::optional<StoreAccount> readAccount(const QString& name, QString* error);
    // The caller holds the account's change lock exclusively, so no step is at work: removes
    // what killed steps left in Incoming, counts the used bytes and, when the whole account
    // could be read, stores the count under the store's exclusive lock.
    bool settleCount(const QString& storedName, qint64* used, QString* error, bool* stored);
    // The caller holds the account's change lock exclusively: completes what a step killed
    // part-way recorded, its moves or its removals (see Move). False, with the reason, when an
    // error of the disk keeps it from being completed or set aside.
    bool completeMoves(const QString& storedName, QString* error);
    // The caller holds the account's change lock exclusively: marks the account's used bytes
    // unknown before a completion removes some, so that they are counted again.
    bool markUsedUnknown(const QString& storedName, QString* error);
    // Renames the account's record to its set-aside name (*name gets it); 0, or the error.
    int setAsideRecord(const QString& storedName, QString* name) const;

    QString folder_;
    QList<StoreAccount> accounts_;
    mutable bool busy_ = false;
    QStringList notes_;
};

class LocalStore::FileChange {
  public:
    FileChange(const QString& storeFolder, const QString& storedName);
    // Without Finish, the count stays unknown and the next reader counts it.
    ~FileChange();
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;

    // Called under the lock, before anything is marked, with the account's record and the most
    // its used bytes can be once the steps at work are done (the known count, or the count from
    // before them plus what they may add); false (with the reason) ends the step.
    using Check = std::function<bool(const StoreAccount&, qint64 usedBytes, QString*)>;
    // Before the first file changes; adds is the most the step can add to the account's bytes
    // (0 for a delete or a move). False (Busy() when the store stayed locked) changes nothing.
    // exclusive: no other step of the account is at work until Finish (see Move).
    bool Begin(const Check& check, QString* error, qint64 adds = 0, bool exclusive = false);
    // For a step begun exclusively, before it moves anything: the moves it is about to make, the
    // item's first, each with the identity of what moves. False (nothing may move) when they
    // cannot be recorded.
    bool RecordMoves(const std::vector<Move>& moves, QString* error);
    // For a step begun exclusively, before it removes anything: the folder it removes (below
    // users/<account>, in Files) and then its earlier versions (in Versions), each with its
    // identity; an entry that does not exist is left out. False (nothing may be removed) when
    // they cannot be recorded.
    bool RecordRemovals(const std::vector<QStringList>& entries, QString* error);
    // The recorded step is done, or everything is taken back, or it stopped where it may stay:
    // the record goes.
    bool ForgetRecord(QString* error);
    // What the step's completion of a record settled (see LocalStore::TakeNotes).
    QStringList TakeNotes() { return store_.TakeNotes(); }
    // After the files changed, or failed to: delta is what the step added to the account's
    // bytes (negative: what it freed), nothing when it cannot tell. False when the count could
    // not be written; it then stays unknown and is counted again by the next reader.
    bool Finish(std::optional<qint64> delta, QString* error);
    bool Busy() const { return store_.Busy(); }
    // A name of the step's own, unique in the store (for what it puts together in Incoming).
    const QString& Mark() const { return mark_; }

  private:
    void release();

    LocalStore store_;
    QString name_;
    QString mark_;
    int fd_ = -1;         // the account's change lock, held shared from Begin to Finish
    bool first_ = false;  // the step began with the count known and no other step marked
};
