/* The calls that tests make fail (see FailCalls.h). Each interposed call asks whether a rule
 * holds for it and the path it is about; when none does, or no rule is set, it goes straight
 * to the C library's own. Written in C: the C library's headers declare many of these calls
 * with exception specifications a C++ definition would have to repeat one by one. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

/* parseRules stops reading at this count, so rules beyond the sixteenth are ignored. */
#define MAX_RULES 16
/* The number of folder listings followed at once, one slot per listing and rule. When every slot
   is taken, a readdir rule passes a new listing by. */
#define MAX_LISTINGS 256
/* Room for one pattern, and the cap on every path worked out from a descriptor, a folder or the
   working folder. */
#define PATH_CAP 4096
/* Bytes of hit lines kept in memory. Once full, later lines are not kept, though hits still counts
   them. */
#define HIT_CAP 65536

/* One parsed rule and its counters. The counters start at zero each time rules are set, and grow
   as matching calls come in. */
struct rule {
    char call[32];
    char pattern[PATH_CAP];
    int error;
    int skip;
    int times;
    long bytes;   /* read/write: bytes matching calls carry before failing (-1: none) */
    long passed;  /* bytes carried so far */
    long matched; /* matching calls seen */
    long failed;  /* failures given (readdir: listings failed) */
};

/* The progress of one open listing under one readdir rule. entries counts the readdir calls let
   through so far. failing, once set, makes every later readdir of that listing fail. */
struct listing {
    DIR* dir;
    int rule;
    long entries;
    int failing;
};

/* Guards rules, listings and the hit record. It is a plain, non-recursive mutex, which is why
   inside keeps a thread's nested calls from trying to lock it a second time. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct rule rules[MAX_RULES];
static int ruleCount;
/* Nonzero while any rule is set. It is read without the lock, so with no rules every interposed
   call goes straight to the real one. */
static atomic_int active;
static struct listing listings[MAX_LISTINGS];
/* Counts every failure, cut and end given, whether or not its line still fit in hitLines. */
static int hits;
static char hitLines[HIT_CAP];
static size_t hitLen;
/* Set from ORVANE_FAIL_CALLS_HITS at load. When empty, lines are kept only in memory. */
static char hitFile[PATH_CAP];
/* Per thread: set while the thread works out a path and consults the rules. Interposed calls it
   makes meanwhile then skip every check and never reach the lock. */
static __thread int inside;

/* Each use defines a cached pointer and a getter. On first use the getter finds the next
   definition of the call after this library with dlsym(RTLD_NEXT), which is the C library's. */
#define REAL(name, type)                                                           \
    static __typeof__(type) real_##name;                                           \
    static __typeof__(type) get_##name(void) {                                     \
        if (!real_##name) real_##name = (__typeof__(type))dlsym(RTLD_NEXT, #name); \
        return real_##name;                                                        \
    }

REAL(readdir, struct dirent* (*)(DIR*))
REAL(readdir64, struct dirent64* (*)(DIR*))
REAL(closedir, int (*)(DIR*))
REAL(fstatat, int (*)(int, const char*, struct stat*, int))
REAL(fstatat64, int (*)(int, const char*, struct stat64*, int))
REAL(lstat, int (*)(const char*, struct stat*))
REAL(lstat64, int (*)(const char*, struct stat64*))
REAL(stat, int (*)(const char*, struct stat*))
REAL(stat64, int (*)(const char*, struct stat64*))
REAL(statx, int (*)(int, const char*, int, unsigned int, struct statx*))
REAL(fstat, int (*)(int, struct stat*))
REAL(fstat64, int (*)(int, struct stat64*))
REAL(fchown, int (*)(int, uid_t, gid_t))
REAL(tcsetattr, int (*)(int, int, const struct termios*))
REAL(open, int (*)(const char*, int, ...))
REAL(open64, int (*)(const char*, int, ...))
REAL(openat, int (*)(int, const char*, int, ...))
REAL(openat64, int (*)(int, const char*, int, ...))
REAL(read, ssize_t (*)(int, void*, size_t))
REAL(pread, ssize_t (*)(int, void*, size_t, off_t))
REAL(pread64, ssize_t (*)(int, void*, size_t, off64_t))
REAL(write, ssize_t (*)(int, const void*, size_t))
REAL(pwrite, ssize_t (*)(int, const void*, size_t, off_t))
REAL(pwrite64, ssize_t (*)(int, const void*, size_t, off64_t))
REAL(fsync, int (*)(int))
REAL(fdatasync, int (*)(int))
REAL(close, int (*)(int))
REAL(futimens, int (*)(int, const struct timespec*))
REAL(utimensat, int (*)(int, const char*, const struct timespec*, int))
REAL(fchmod, int (*)(int, mode_t))
REAL(fchmodat, int (*)(int, const char*, mode_t, int))
REAL(rename, int (*)(const char*, const char*))
REAL(renameat, int (*)(int, const char*, int, const char*))
REAL(renameat2, int (*)(int, const char*, int, const char*, unsigned int))
REAL(unlink, int (*)(const char*))
REAL(unlinkat, int (*)(int, const char*, int))
REAL(rmdir, int (*)(const char*))
REAL(mkdir, int (*)(const char*, mode_t))
REAL(mkdirat, int (*)(int, const char*, mode_t))
REAL(linkat, int (*)(int, const char*, int, const char*, int))
REAL(copy_file_range, ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned int))
REAL(ftruncate, int (*)(int, off_t))
REAL(ftruncate64, int (*)(int, off64_t))
REAL(flock, int (*)(int, int))

/* Parses "call\tpattern\terror\tskip\ttimes\tbytes" lines. Called with the lock held. */
static void parseRules(const char* text) {
    /* Setting rules also forgets every listing, so a listing begun under the old rules does not
       carry on under the new ones. */
    ruleCount = 0;
    memset(listings, 0, sizeof listings);
    /* Null or empty text leaves no rules, which is how Clear switches everything off. */
    while (text && *text && ruleCount < MAX_RULES) {
        const char* end = strchr(text, '\n');
        size_t len = end ? (size_t)(end - text) : strlen(text);
        char line[PATH_CAP + 128];
        if (len >= sizeof line) len = sizeof line - 1;
        memcpy(line, text, len);
        line[len] = 0;
        /* The defaults are those of Rule in FailCalls.h: EIO, no skip, unlimited failures and no
           byte mark. A trailing field that is missing keeps its default. */
        struct rule r;
        memset(&r, 0, sizeof r);
        r.error = EIO;
        r.times = -1;
        r.bytes = -1;
        char* save = NULL;
        char* f = strtok_r(line, "\t", &save);
        if (f) snprintf(r.call, sizeof r.call, "%s", f);
        f = strtok_r(NULL, "\t", &save);
        if (f) snprintf(r.pattern, sizeof r.pattern, "%s", f);
        f = strtok_r(NULL, "\t", &save);
        if (f) r.error = atoi(f);
        f = strtok_r(NULL, "\t", &save);
        if (f) r.skip = atoi(f);
        f = strtok_r(NULL, "\t", &save);
        if (f) r.times = atoi(f);
        f = strtok_r(NULL, "\t", &save);
        if (f) r.bytes = atol(f);
        /* A line without a call or a pattern is dropped and does not take one of the MAX_RULES
           places. */
        if (r.call[0] && r.pattern[0]) rules[ruleCount++] = r;
        text = end ? end + 1 : NULL;
    }
    /* Set only after the rules are in place. */
    atomic_store(&active, ruleCount > 0);
}

/* Runs when the library is loaded. For a child started with it in LD_PRELOAD, this is before main,
   so the rules hold from the child's first call. */
__attribute__((constructor)) static void fromEnvironment(void) {
    const char* hf = getenv("ORVANE_FAIL_CALLS_HITS");
    pthread_mutex_lock(&lock);
    if (hf) snprintf(hitFile, sizeof hitFile, "%s", hf);
    parseRules(getenv("ORVANE_FAIL_CALLS"));
    pthread_mutex_unlock(&lock);
}

/* Replaces the rules and clears the hit record. The counters of the new rules start at zero. */
void orvane_failcalls_set(const char* encoded) {
    pthread_mutex_lock(&lock);
    parseRules(encoded);
    hits = 0;
    hitLen = 0;
    hitLines[0] = 0;
    pthread_mutex_unlock(&lock);
}

int orvane_failcalls_hits(void) {
    pthread_mutex_lock(&lock);
    int n = hits;
    pthread_mutex_unlock(&lock);
    return n;
}

/* Copies the hit lines into buf (at most cap bytes with the closing NUL). */
void orvane_failcalls_hit_lines(char* buf, size_t cap) {
    pthread_mutex_lock(&lock);
    /* snprintf cuts the text to cap and ends it with a NUL whenever cap is above zero. */
    snprintf(buf, cap, "%s", hitLines);
    pthread_mutex_unlock(&lock);
}

/* The call's name without a "64" twin's ending. */
static int sameCall(const char* ruleCall, const char* call) {
    /* The rule's name must be the call's name, or the call's name with "64" added. So "open"
       matches open and open64 but not openat, whose rest "at" is neither empty nor "64". Likewise
       "stat" misses statx, and "read" misses pread because the starts differ. */
    size_t n = strlen(ruleCall);
    if (strncmp(ruleCall, call, n) != 0) return 0;
    return call[n] == 0 || strcmp(call + n, "64") == 0;
}

static void fdPath(int fd, char* out, size_t cap) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    /* readlink adds no NUL of its own, hence the one set here. A failed readlink returns -1, which
       leaves an empty path. */
    ssize_t n = readlink(link, out, cap - 1);
    out[n > 0 ? (size_t)n : 0] = 0;
}

static void atPath(int dirfd, const char* name, char* out, size_t cap) {
    if (!name) name = "";
    /* An absolute name is used as it is, whatever dirfd is. */
    if (name[0] == '/') {
        snprintf(out, cap, "%s", name);
        return;
    }
    char dir[PATH_CAP];
    /* Example: dirfd naming /tmp/x with name "a.ini" gives "/tmp/x/a.ini". The join is plain text,
       so "./a" relative to the working folder /w becomes "/w/./a", and patterns must allow for
       that. */
    if (dirfd == AT_FDCWD) {
        if (!getcwd(dir, sizeof dir)) dir[0] = 0;
    } else {
        fdPath(dirfd, dir, sizeof dir);
    }
    /* An empty name stands for the folder itself, as a call on dirfd alone is about that folder. */
    if (name[0])
        snprintf(out, cap, "%s/%s", dir, name);
    else
        snprintf(out, cap, "%s", dir);
}

/* Called with the lock held: one fault given, told by its line. */
static void recordLine(const char* line, int n) {
    /* Counted before the length check, so a line snprintf could not produce still counts as a hit. */
    ++hits;
    if (n <= 0) return;
    /* A line is appended with its NUL only while it fits whole. Lines that do not fit are dropped,
       never kept in part. */
    if (hitLen + (size_t)n < HIT_CAP) {
        memcpy(hitLines + hitLen, line, (size_t)n + 1);
        hitLen += (size_t)n;
    }
    if (hitFile[0]) {
        /* The real open, write and close are called, so writing the hit line is not itself checked
           against the rules. The file is opened in append mode for each line and closed again, and
           O_CLOEXEC keeps it from children. */
        int fd = get_open()(hitFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ssize_t w = get_write()(fd, line, (size_t)n);
            (void)w;
            get_close()(fd);
        }
    }
}

static void recordHit(const char* call, const char* path, int error) {
    char line[PATH_CAP + 64];
    recordLine(line, snprintf(line, sizeof line, "%s %s: %d\n", call, path, error));
}

/* A read or write cut short at a rule's byte mark counts as a fault given too. */
static void recordCut(const char* call, const char* path, long mark) {
    char line[PATH_CAP + 64];
    recordLine(line, snprintf(line, sizeof line, "%s %s: cut at %ld bytes\n", call, path, mark));
}

/* So does a read that ends the file at the mark (a rule with error 0). */
static void recordEnd(const char* call, const char* path, long mark) {
    char line[PATH_CAP + 64];
    recordLine(line, snprintf(line, sizeof line, "%s %s: ended at %ld bytes\n", call, path, mark));
}

/* Declared ahead because checkIo, below, calls it before its definition. */
static int wanted(const char* call);

/* For a read or write of n bytes: the error to give, or 0 with *cap set to the bytes the call
 * may carry (n, or less where a rule's byte mark cuts it short) and *rule to the rule whose
 * mark counts them (-1: none). */
static int decideIo(const char* call, const char* path, size_t n, size_t* cap, int* ruleOut) {
    int err = 0;
    *cap = n;
    *ruleOut = -1;
    pthread_mutex_lock(&lock);
    /* Rules are tried in order until one gives an error or claims the call. A rule whose failures
       are used up lets a later rule decide. Each rule reached counts the call in matched, even if
       a later rule decides. */
    for (int i = 0; i < ruleCount && !err; ++i) {
        struct rule* r = &rules[i];
        if (!sameCall(r->call, call) || fnmatch(r->pattern, path, 0) != 0) continue;
        ++r->matched;
        /* skip is measured against matched, so with skip 2 the first two matching calls run
           untouched. */
        if (r->matched <= r->skip) continue;
        /* Example with bytes 30 and skip 0: a first read of 100 finds passed 0, so cap becomes 30,
           a cut is recorded and the rule is handed back. The read carries 30, and carried raises
           passed to 30. The next read finds passed equal to bytes and falls through. It counts a
           failure and returns EIO, or with error 0 gets cap 0, so the read returns 0 as at end of
           file. */
        if (r->bytes >= 0 && r->passed < r->bytes) {
            size_t left = (size_t)(r->bytes - r->passed);
            if (n > left) {
                *cap = left;
                recordCut(call, path, r->bytes);
            }
            *ruleOut = i;
            break;
        }
        /* times -1 never stops failing. Otherwise, once failed reaches times, the rule steps aside
           for the rules after it. */
        if (r->times >= 0 && r->failed >= r->times) continue;
        ++r->failed;
        if (r->error == 0 && r->bytes >= 0) {
            /* The file ends at the mark: the call carries nothing and gives no error. */
            *cap = 0;
            recordEnd(call, path, r->bytes);
            break;
        }
        err = r->error;
        recordHit(call, path, err);
    }
    pthread_mutex_unlock(&lock);
    return err;
}

/* The error to give for this call on this path, or 0 to let it run. */
static int decide(const char* call, const char* path) {
    /* With n 0 a byte mark can never cut. A rule whose mark is not yet reached therefore lets the
       call run, and the rule index handed back is not needed here. */
    size_t cap;
    int rule;
    return decideIo(call, path, 0, &cap, &rule);
}

/* Adds what the real read or write carried to its rule's tally. Errors and zero-byte results add
   nothing. The bound check skips the tally when the rules were replaced and now hold fewer entries
   than the index. */
static void carried(int rule, ssize_t done) {
    if (rule < 0 || done <= 0) return;
    pthread_mutex_lock(&lock);
    if (rule < ruleCount) rules[rule].passed += done;
    pthread_mutex_unlock(&lock);
}

/* cap and rule are preset, so a call no rule names carries all n bytes and tallies nothing. */
static int checkIo(const char* call, int fd, size_t n, size_t* cap, int* rule) {
    *cap = n;
    *rule = -1;
    if (!wanted(call)) return 0;
    inside = 1;
    char path[PATH_CAP];
    fdPath(fd, path, sizeof path);
    int err = decideIo(call, path, n, cap, rule);
    inside = 0;
    return err;
}

/* Whether any rule names this call (so a path is worth working out). */
static int wanted(const char* call) {
    /* Returns before taking the lock while inside is set, which keeps nested calls from locking
       again. */
    if (!atomic_load(&active) || inside) return 0;
    int any = 0;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < ruleCount && !any; ++i) any = sameCall(rules[i].call, call);
    pthread_mutex_unlock(&lock);
    return any;
}

/* For descriptor calls the path is what /proc/self/fd shows for the descriptor. */
static int checkFd(const char* call, int fd) {
    if (!wanted(call)) return 0;
    inside = 1;
    char path[PATH_CAP];
    fdPath(fd, path, sizeof path);
    int err = decide(call, path);
    inside = 0;
    return err;
}

static int checkAt(const char* call, int dirfd, const char* name) {
    if (!wanted(call)) return 0;
    inside = 1;
    char path[PATH_CAP];
    atPath(dirfd, name, path, sizeof path);
    int err = decide(call, path);
    inside = 0;
    return err;
}

/* Sets errno and returns the call's failure value without the real call ever running. */
#define FAIL_WITH(err, value) \
    do {                      \
        errno = (err);        \
        return (value);       \
    } while (0)

/* A listing of a matching folder gives `skip` entries, then fails. */
static int readdirFails(const char* call, DIR* d) {
    /* Every readdir rule is consulted under the name "readdir", whichever of readdir and readdir64
       was called. The call's own name appears only in the hit line. */
    if (!wanted("readdir")) return 0;
    inside = 1;
    char path[PATH_CAP];
    fdPath(dirfd(d), path, sizeof path);
    int err = 0;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < ruleCount && !err; ++i) {
        struct rule* r = &rules[i];
        if (!sameCall(r->call, "readdir") || fnmatch(r->pattern, path, 0) != 0) continue;
        struct listing* l = NULL;
        struct listing* spare = NULL;
        /* Looks for the slot already following this DIR under this rule, and notes the first free
           slot in case there is none. */
        for (int k = 0; k < MAX_LISTINGS; ++k) {
            if (listings[k].dir == d && listings[k].rule == i) l = &listings[k];
            if (!listings[k].dir && !spare) spare = &listings[k];
        }
        if (!l) {
            /* With no free slot, this rule leaves the listing alone. */
            if (!spare) continue;
            l = spare;
            l->dir = d;
            l->rule = i;
            l->entries = 0;
            l->failing = 0;
        }
        /* Example with skip 2: the first two readdir calls on the listing get through (perhaps "."
           and ".."). The third fails and marks the listing failing, and every later call on it
           fails too. times counts this listing once, however many calls it fails. */
        if (!l->failing) {
            if (l->entries < r->skip) {
                ++l->entries;
                continue;
            }
            if (r->times >= 0 && r->failed >= r->times) continue;
            ++r->failed;
            l->failing = 1;
        }
        err = r->error;
        recordHit(call, path, err);
    }
    pthread_mutex_unlock(&lock);
    inside = 0;
    return err;
}

/* Frees the slots of a DIR being closed, so a later listing that gets the same DIR pointer counts
   from zero. With no rules set there is nothing to free, since parseRules cleared every slot. */
static void forgetListing(DIR* d) {
    if (!atomic_load(&active)) return;
    pthread_mutex_lock(&lock);
    for (int k = 0; k < MAX_LISTINGS; ++k)
        if (listings[k].dir == d) listings[k].dir = NULL;
    pthread_mutex_unlock(&lock);
}

struct dirent* readdir(DIR* d) {
    int err = readdirFails("readdir", d);
    if (err) FAIL_WITH(err, NULL);
    return get_readdir()(d);
}

struct dirent64* readdir64(DIR* d) {
    int err = readdirFails("readdir64", d);
    if (err) FAIL_WITH(err, NULL);
    return get_readdir64()(d);
}

/* closedir is never made to fail; it only ends the listing's tracking. */
int closedir(DIR* d) {
    forgetListing(d);
    return get_closedir()(d);
}

int fstatat(int dirfd, const char* name, struct stat* st, int flags) {
    int err = checkAt("fstatat", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_fstatat()(dirfd, name, st, flags);
}

int fstatat64(int dirfd, const char* name, struct stat64* st, int flags) {
    int err = checkAt("fstatat64", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_fstatat64()(dirfd, name, st, flags);
}

int lstat(const char* path, struct stat* st) {
    /* A path call is checked as an *at call on the working folder, so a relative path is joined to
       it. */
    int err = checkAt("lstat", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_lstat()(path, st);
}

int lstat64(const char* path, struct stat64* st) {
    int err = checkAt("lstat64", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_lstat64()(path, st);
}

int stat(const char* path, struct stat* st) {
    int err = checkAt("stat", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_stat()(path, st);
}

int stat64(const char* path, struct stat64* st) {
    int err = checkAt("stat64", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_stat64()(path, st);
}

int statx(int dirfd, const char* name, int flags, unsigned int mask, struct statx* st) {
    int err = checkAt("statx", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_statx()(dirfd, name, flags, mask, st);
}

int fstat(int fd, struct stat* st) {
    int err = checkFd("fstat", fd);
    if (err) FAIL_WITH(err, -1);
    return get_fstat()(fd, st);
}

int fstat64(int fd, struct stat64* st) {
    int err = checkFd("fstat64", fd);
    if (err) FAIL_WITH(err, -1);
    return get_fstat64()(fd, st);
}

int fchown(int fd, uid_t uid, gid_t gid) {
    int err = checkFd("fchown", fd);
    if (err) FAIL_WITH(err, -1);
    return get_fchown()(fd, uid, gid);
}

/* Matched on the terminal's device ("/dev/pts/3"). */
int tcsetattr(int fd, int when, const struct termios* t) {
    int err = checkFd("tcsetattr", fd);
    if (err) FAIL_WITH(err, -1);
    return get_tcsetattr()(fd, when, t);
}

/* open takes a third argument only when creating a file (O_CREAT or O_TMPFILE). Reading it in
   other cases would take a value the caller never passed, so 0 is used instead. */
static mode_t modeArg(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    /* The mode is taken before the check. The real call gets it unchanged, or 0 when the caller
       gave none. */
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    int err = checkAt("open", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_open()(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    int err = checkAt("open64", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_open64()(path, flags, mode);
}

int openat(int dirfd, const char* name, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    int err = checkAt("openat", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_openat()(dirfd, name, flags, mode);
}

int openat64(int dirfd, const char* name, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    int err = checkAt("openat64", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_openat64()(dirfd, name, flags, mode);
}

/* Each read asks first, then calls the real read with the possibly smaller cap, then adds what was
   carried to the rule's tally. */
ssize_t read(int fd, void* buf, size_t n) {
    size_t cap;
    int rule;
    int err = checkIo("read", fd, n, &cap, &rule);
    if (err) FAIL_WITH(err, -1);
    /* cap can be below n, so the caller sees a short read at the mark. cap 0 returns 0, which
       callers take as end of file. */
    ssize_t done = get_read()(fd, buf, cap);
    carried(rule, done);
    return done;
}

ssize_t pread(int fd, void* buf, size_t n, off_t off) {
    size_t cap;
    int rule;
    int err = checkIo("pread", fd, n, &cap, &rule);
    if (err) FAIL_WITH(err, -1);
    ssize_t done = get_pread()(fd, buf, cap, off);
    carried(rule, done);
    return done;
}

ssize_t pread64(int fd, void* buf, size_t n, off64_t off) {
    size_t cap;
    int rule;
    int err = checkIo("pread64", fd, n, &cap, &rule);
    if (err) FAIL_WITH(err, -1);
    ssize_t done = get_pread64()(fd, buf, cap, off);
    carried(rule, done);
    return done;
}

/* As with read, a write cut at the mark comes back short, and the next write after the mark fails.
   recordLine's own writes go to the real write and are never checked. */
ssize_t write(int fd, const void* buf, size_t n) {
    size_t cap;
    int rule;
    int err = checkIo("write", fd, n, &cap, &rule);
    if (err) FAIL_WITH(err, -1);
    ssize_t done = get_write()(fd, buf, cap);
    carried(rule, done);
    return done;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
    size_t cap;
    int rule;
    int err = checkIo("pwrite", fd, n, &cap, &rule);
    if (err) FAIL_WITH(err, -1);
    ssize_t done = get_pwrite()(fd, buf, cap, off);
    carried(rule, done);
    return done;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
    size_t cap;
    int rule;
    int err = checkIo("pwrite64", fd, n, &cap, &rule);
    if (err) FAIL_WITH(err, -1);
    ssize_t done = get_pwrite64()(fd, buf, cap, off);
    carried(rule, done);
    return done;
}

/* The data may well be written already; only fsync's result says it failed. */
int fsync(int fd) {
    int err = checkFd("fsync", fd);
    if (err) FAIL_WITH(err, -1);
    return get_fsync()(fd);
}

int fdatasync(int fd) {
    int err = checkFd("fdatasync", fd);
    if (err) FAIL_WITH(err, -1);
    return get_fdatasync()(fd);
}

/* A close that fails has still let the descriptor go, as the kernel's does. */
int close(int fd) {
    /* The check comes before the real close, because afterwards /proc/self/fd no longer names the
       descriptor. */
    int err = checkFd("close", fd);
    int rc = get_close()(fd);
    if (err) FAIL_WITH(err, -1);
    return rc;
}

int futimens(int fd, const struct timespec times[2]) {
    int err = checkFd("futimens", fd);
    if (err) FAIL_WITH(err, -1);
    return get_futimens()(fd, times);
}

int utimensat(int dirfd, const char* name, const struct timespec times[2], int flags) {
    int err = checkAt("utimensat", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_utimensat()(dirfd, name, times, flags);
}

int fchmod(int fd, mode_t mode) {
    int err = checkFd("fchmod", fd);
    if (err) FAIL_WITH(err, -1);
    return get_fchmod()(fd, mode);
}

int fchmodat(int dirfd, const char* name, mode_t mode, int flags) {
    int err = checkAt("fchmodat", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_fchmodat()(dirfd, name, mode, flags);
}

int rename(const char* from, const char* to) {
    /* Only the old name decides; the new name is never matched. */
    int err = checkAt("rename", AT_FDCWD, from);
    if (err) FAIL_WITH(err, -1);
    return get_rename()(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    int err = checkAt("renameat", fromDir, from);
    if (err) FAIL_WITH(err, -1);
    return get_renameat()(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    int err = checkAt("renameat2", fromDir, from);
    if (err) FAIL_WITH(err, -1);
    return get_renameat2()(fromDir, from, toDir, to, flags);
}

/* A failing unlink leaves the file in place, since the real call never runs. */
int unlink(const char* path) {
    int err = checkAt("unlink", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_unlink()(path);
}

int unlinkat(int dirfd, const char* name, int flags) {
    int err = checkAt("unlinkat", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_unlinkat()(dirfd, name, flags);
}

int rmdir(const char* path) {
    int err = checkAt("rmdir", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_rmdir()(path);
}

/* A failing mkdir creates nothing. Parent folders made by earlier calls stay. */
int mkdir(const char* path, mode_t mode) {
    int err = checkAt("mkdir", AT_FDCWD, path);
    if (err) FAIL_WITH(err, -1);
    return get_mkdir()(path, mode);
}

int mkdirat(int dirfd, const char* name, mode_t mode) {
    int err = checkAt("mkdirat", dirfd, name);
    if (err) FAIL_WITH(err, -1);
    return get_mkdirat()(dirfd, name, mode);
}

/* Matched on the new name. */
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    int err = checkAt("linkat", toDir, to);
    if (err) FAIL_WITH(err, -1);
    return get_linkat()(fromDir, from, toDir, to, flags);
}

/* Matched on the file written. */
ssize_t copy_file_range(int in, loff_t* inOff, int out, loff_t* outOff, size_t len,
                        unsigned int flags) {
    int err = checkFd("copy_file_range", out);
    if (err) FAIL_WITH(err, -1);
    return get_copy_file_range()(in, inOff, out, outOff, len, flags);
}

/* sameCall lets one rule named "ftruncate" cover both ftruncate and ftruncate64. */
int ftruncate(int fd, off_t len) {
    int err = checkFd("ftruncate", fd);
    if (err) FAIL_WITH(err, -1);
    return get_ftruncate()(fd, len);
}

int ftruncate64(int fd, off64_t len) {
    int err = checkFd("ftruncate64", fd);
    if (err) FAIL_WITH(err, -1);
    return get_ftruncate64()(fd, len);
}

/* Matched on the file locked. */
int flock(int fd, int op) {
    int err = checkFd("flock", fd);
    if (err) FAIL_WITH(err, -1);
    return get_flock()(fd, op);
}
