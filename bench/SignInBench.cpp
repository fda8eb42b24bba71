// A sign-in against the local store, end to end as the client does it: the account lookup on
// the account server (answered in process for the host "local") and the sign-in of both engine
// instances (clsController.Cont_login), beside one PBKDF2-HMAC-SHA256 of the store's rounds
// done with OpenSSL, in the same run. Prints "ratio: sign-in <sign-in time / one PBKDF2>", from
// medians of interleaved repetitions (5 unless --benchmark_repetitions says otherwise).
// After each repetition's timed sign-ins, in the same run: every sign-in derived the password's
// key, and a wrong password is refused by the account lookup and by the engine sign-in, each
// refusal after deriving its key. A check that fails ends the program with status 1.
#include <openssl/evp.h>

#include <QApplication>

#include "BenchSupport.h"
#include "core/Globals.h"
#include "core/ServiceSettings.h"
#include "platform/AppPaths.h"
#include "signin/SignIn.h"
#include "signin/WebRequest.h"
#include "signin/clsController.h"

namespace {

const QString kPassword = QStringLiteral("bench-pässword");
// One letter off: a password the store's rules allow, which must not sign in.
const QString kWrongPassword = QStringLiteral("bench-pässwort");

struct Fixture {
    QTemporaryDir program;
    QByteArray salt;
    int rounds = 0;

    Fixture() {
        platform::SetProgramFolder(program.path());
        strAppType = QStringLiteral("OrvaneQM");
        LocalStore s(program.path() + QStringLiteral("/OrvaneStore"));
        QString err;
        s.Create(&err);
        StoreAccount a;
        a.name = QStringLiteral("bench");
        a.passwordHash = LocalStore::HashPassword(kPassword);
        a.quotaBytes = 1LL << 30;
        s.AddAccount(a, &err);
        // "pbkdf2-sha256$<rounds>$<salt>$<key>"
        const QStringList parts = a.passwordHash.split(QLatin1Char('$'));
        rounds = parts.value(1).toInt();
        salt = QByteArray::fromBase64(parts.value(2).toLatin1());
        InstallWebClientDefaults();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The account lookup of the sign-in with the given password: true when the account server
// accepted it.
bool AccountLookup(const QString& password) {
    QString err;
    const QString reply =
        LookupRequest(objWebRequest.get(), AccountServerHost(),
                      QStringLiteral("/cgi-bin/orvanee_get_kestrix_and_orvane?"),
                      QStringLiteral("user=bench&pass=") + URLEncode(password), err);
    return reply.startsWith(QLatin1String("kestrix:"));
}

// What is wrong with the sign-in's refusal of a wrong password ("" when nothing): the account
// lookup and the engine sign-in must each refuse it, and only after deriving its key.
std::string WrongPasswordCheck() {
    qint64 before = LocalStore::KeyDerivations();
    if (AccountLookup(kWrongPassword)) return "the account lookup accepted a wrong password";
    if (LocalStore::KeyDerivations() == before)
        return "the account lookup refused a wrong password without deriving its key";
    before = LocalStore::KeyDerivations();
    if (clsController->Cont_login(QStringLiteral("bench"), kWrongPassword))
        return "the engine sign-in accepted a wrong password";
    if (LocalStore::KeyDerivations() == before)
        return "the engine sign-in refused a wrong password without deriving its key";
    return {};
}

void SignIn(benchmark::State& state) {
    fixture();
    const qint64 derivationsBefore = LocalStore::KeyDerivations();
    for (auto _ : state) {
        if (!AccountLookup(kPassword)) {
            state.SkipWithError("the account lookup failed");
            break;
        }
        if (!clsController->Cont_login(QStringLiteral("bench"), kPassword)) {
            state.SkipWithError("the engine sign-in failed");
            break;
        }
    }
    if (state.error_occurred()) return;
    // Outside the timed part: each sign-in checked the password itself, and a wrong one fails.
    const qint64 derived = LocalStore::KeyDerivations() - derivationsBefore;
    std::string bad = WrongPasswordCheck();
    if (bad.empty() && derived < qint64(state.iterations()))
        bad = "the sign-ins derived the password's key " + std::to_string(derived) + " times in " +
              std::to_string(state.iterations()) + " sign-ins";
    if (bad.empty()) return;
    std::fprintf(stderr, "CHECK FAILED: sign-in: %s\n", bad.c_str());
    bench::CheckFailures().push_back("sign-in: " + bad);
    state.SkipWithError(bad.c_str());
}

void OpenSslPbkdf2(benchmark::State& state) {
    Fixture& f = fixture();
    const QByteArray pw = kPassword.toUtf8();
    unsigned char key[32];
    for (auto _ : state) {
        if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()),
                              reinterpret_cast<const unsigned char*>(f.salt.constData()),
                              int(f.salt.size()), f.rounds, EVP_sha256(), sizeof key, key) != 1)
            state.SkipWithError("PBKDF2 failed");
        benchmark::DoNotOptimize(key);
    }
}

}  // namespace

BENCHMARK(OpenSslPbkdf2)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(SignIn)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ArgsWithRepetitions args(argc, argv, 5);
    benchmark::Initialize(args.argc(), args.argv());
    bench::RatioReporter reporter({{"sign-in", "SignIn", "OpenSslPbkdf2"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return bench::ReportCheckFailures();
}
