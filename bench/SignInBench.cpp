// A sign-in against the local store, end to end as the client does it: the account lookup on
// the account server (answered in process for the host "local") and the sign-in of both engine
// instances (clsController.Cont_login), beside one PBKDF2-HMAC-SHA256 of the store's rounds
// done with OpenSSL, in the same run. Prints "ratio: sign-in <sign-in time / one PBKDF2>", from
// medians of interleaved repetitions (5 unless --benchmark_repetitions says otherwise).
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

void SignIn(benchmark::State& state) {
    fixture();
    const QString query = QStringLiteral("user=bench&pass=") + URLEncode(kPassword);
    for (auto _ : state) {
        QString err;
        const QString reply =
            LookupRequest(objWebRequest.get(), AccountServerHost(),
                          QStringLiteral("/cgi-bin/orvanee_get_kestrix_and_orvane?"), query, err);
        if (!reply.startsWith(QLatin1String("kestrix:"))) {
            state.SkipWithError("the account lookup failed");
            break;
        }
        if (!clsController->Cont_login(QStringLiteral("bench"), kPassword)) {
            state.SkipWithError("the engine sign-in failed");
            break;
        }
    }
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
    return 0;
}
