#include "platform/DialUp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/LocalFolders.h"

namespace platform {
namespace {
QString& peersOverride() {
    static QString folder;
    return folder;
}
}  // namespace

void SetDialUpPeersFolder(const QString& folder) {
    peersOverride() = folder;
}

QString DialUpPeersFolder() {
    return peersOverride().isEmpty() ? QStringLiteral("/etc/ppp/peers") : peersOverride();
}

long EnumDialUpEntries(const QString& phonebook, QStringList* names, int* systemError) {
    names->clear();
    *systemError = 0;
    const QString folder = phonebook.isEmpty() ? DialUpPeersFolder() : phonebook;
    const QByteArray native = QFile::encodeName(folder);
    auto failed = [&](int err) {
        names->clear();
        *systemError = err;
        return err == EACCES || err == EPERM ? 5 : 3;
    };
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        if (errno == ENOENT) return 0;
        return failed(errno);
    }
    // A listing that ends with an error, or an entry that cannot be looked at (but for one
    // that is gone, or a link that leads nowhere), fails as a folder that cannot be opened.
    int err = 0;
    if (!ReadEntries(dir, [&](const struct dirent& e) {
            const QByteArray name(e.d_name);
            if (name.startsWith('.') || name.endsWith('~')) return true;
            struct stat st;
            if (::stat((native + '/' + name).constData(), &st) != 0) {
                if (errno == ENOENT) return true;
                err = errno;
                return false;
            }
            if (S_ISREG(st.st_mode)) names->append(QFile::decodeName(name));
            return true;
        }))
        err = errno;
    ::closedir(dir);  // opened for reading only: its close cannot lose anything
    if (err != 0) return failed(err);
    std::sort(names->begin(), names->end());
    return 0;
}

}  // namespace platform
