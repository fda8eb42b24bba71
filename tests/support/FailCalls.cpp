/*
 * Connects tests to the interposing library in FailCallsInterpose.c. Rules are packed into
 * tab-separated text, one line per rule. The text goes to the library loaded in this process
 * through its C entry points, or into environment variables that a child's copy of the library
 * reads when it loads. Hit counts and hit lines come back through the same entry points.
 */
#include "FailCalls.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

extern "C" {
void orvane_failcalls_set(const char* encoded);
int orvane_failcalls_hits(void);
void orvane_failcalls_hit_lines(char* buf, size_t cap);
}

namespace failcalls {
namespace {
// The fields are written in the order parseRules splits them: call, path, error, skip, times,
// bytes. Each rule ends with a newline.
QByteArray Encode(const std::vector<Rule>& rules) {
    QByteArray out;
    for (const Rule& r : rules) {
        out += QByteArray::fromStdString(r.call) + '\t' + QByteArray::fromStdString(r.path) + '\t' +
               QByteArray::number(r.error) + '\t' + QByteArray::number(r.skip) + '\t' +
               QByteArray::number(r.times) + '\t' +
               QByteArray::number(qint64(r.bytes)) + '\n';
    }
    return out;
}
}  // namespace

void Set(const std::vector<Rule>& rules) {
    orvane_failcalls_set(Encode(rules).constData());
}

void Clear() {
    orvane_failcalls_set("");
}

int Hits() {
    return orvane_failcalls_hits();
}

QStringList HitLines() {
    // 64 KiB, the size of the library's own hit-line store, so the stored lines fit whole.
    std::vector<char> buf(1 << 16);
    orvane_failcalls_hit_lines(buf.data(), buf.size());
    return QString::fromLocal8Bit(buf.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString LibraryPath() {
    return QStringLiteral(ORVANE_FAILCALLS_LIB);
}

QProcessEnvironment ChildEnvironment(const std::vector<Rule>& rules, const QString& hitFile,
                                     QProcessEnvironment base) {
    const QString preload = base.value(QStringLiteral("LD_PRELOAD"));
    // The library goes in front of any preload already given, so its definitions are found first.
    base.insert(QStringLiteral("LD_PRELOAD"),
                preload.isEmpty() ? LibraryPath() : LibraryPath() + QLatin1Char(':') + preload);
    base.insert(QStringLiteral("ORVANE_FAIL_CALLS"), QString::fromLocal8Bit(Encode(rules)));
    // Without a hits file, a variable inherited from base is removed, so the child does not append
    // to a file this process or an earlier test named.
    if (!hitFile.isEmpty())
        base.insert(QStringLiteral("ORVANE_FAIL_CALLS_HITS"), hitFile);
    else
        base.remove(QStringLiteral("ORVANE_FAIL_CALLS_HITS"));
    return base;
}

}  // namespace failcalls
