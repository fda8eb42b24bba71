// INI files: the private-profile reader and writer over any bytes, and the local store's
// accounts.ini reader.
#include "FuzzSupport.h"
#include "components/engine/LocalStore.h"
#include "platform/IniFile.h"
#include "platform/VbError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::InputFile input;
    const QString& path = input.path(data, size);
    platform::IniDocument doc = platform::IniDocument::Load(path);
    for (const QString& section : doc.Sections())
        for (const QString& key : doc.Keys(section)) doc.Value(section, key);
    // A value set is read back as set, whatever the file held before.
    try {
        doc.SetValue(QStringLiteral("Fuzz Section"), QStringLiteral("Key"), QStringLiteral("v=1"));
        if (doc.Value(QStringLiteral("fuzz section"), QStringLiteral("KEY")) !=
            QStringLiteral("v=1"))
            std::abort();
    } catch (const VbError&) {
    }
    doc.Text();
    platform::GetPrivateProfileString(QStringLiteral("Proxy"), QStringLiteral("Address"), {}, 255,
                                      path);

    // The same bytes as the store's account file.
    static const QString store = [] {
        const QString folder = platform::ProgramFolder() + QStringLiteral("/store");
        QDir().mkpath(folder);
        return folder;
    }();
    QFile::remove(store + QStringLiteral("/accounts.ini"));
    QFile::link(path, store + QStringLiteral("/accounts.ini"));
    LocalStore accounts(store);
    QString error;
    QStringList notes;
    if (accounts.Load(&error, &notes)) {
        for (const StoreAccount& a : accounts.Accounts())
            if (!LocalStore::IsValidAccountName(a.name)) std::abort();
    }
    return 0;
}
