#include "platform/DialUp.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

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
    DIR* dir = ::opendir(native.constData());
    if (!dir) {
        if (errno == ENOENT) return 0;
        *systemError = errno;
        return errno == EACCES || errno == EPERM ? 5 : 3;
    }
    while (struct dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.') || name.endsWith('~')) continue;
        struct stat st;
        if (::stat((native + '/' + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        names->append(QFile::decodeName(name));
    }
    ::closedir(dir);
    std::sort(names->begin(), names->end());
    return 0;
}

}  // namespace platform
