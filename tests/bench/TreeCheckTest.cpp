// The check the benchmarks make of every copy and restore after their timed part: it must look
// at every file (bytes, size, modified time), not a sample, and find nothing in a good copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <map>
#include <string>
#include <vector>

#include "../../bench/TreeCheck.h"
#include "../support/TestSupport.h"

namespace bench {
// Readable kinds of difference in failure messages.
inline void PrintTo(TreeDifference::What what, std::ostream* os) {
    *os << TreeDifference{what, std::string()}.Text();
}
}  // namespace bench

namespace {

using What = bench::TreeDifference::What;

constexpr int kFiles = 500;

struct SourceTree {
    QString top, root;
    std::vector<std::string> files;  // paths below root

    SourceTree() : top(testing_support::NewTempFolder()), root(top + QStringLiteral("/source")) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string path =
                "folder " + std::to_string(i % 5) + "/file " + std::to_string(i) + ".dat";
            QByteArray bytes(64 + i % 200, char('a' + i % 26));
            bytes[i % bytes.size()] = char(i);
            add(path, bytes, i);
        }
        // A file larger than one read, damaged at its very end below.
        QByteArray big(3 << 20, 'x');
        for (int i = 0; i < big.size(); i += 4093) big[i] = char(i);
        add("big.bin", big, kFiles);
    }

    // Every file gets a modified time of its own, with nanoseconds, far from today.
    void add(const std::string& path, const QByteArray& bytes, int n) {
        const QString full = root + QLatin1Char('/') + QString::fromStdString(path);
        testing_support::WriteFile(full, bytes);
        SetTime(full, 1600000000 + n, 1000 * n + 7);
        files.push_back(path);
    }

    static void SetTime(const QString& path, time_t sec, long nsec) {
        struct timespec ts[2];
        ts[0].tv_sec = sec;
        ts[0].tv_nsec = nsec;
        ts[1] = ts[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), ts, 0), 0);
    }

    // A copy by "cp -r", keeping modified times or not.
    QString Copy(const QString& name, bool keepTimes) const {
        const QString to = top + QLatin1Char('/') + name;
        QStringList args{QStringLiteral("-r")};
        if (keepTimes) args << QStringLiteral("--preserve=timestamps");
        args << root << to;
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), args), 0);
        return to;
    }
};

std::map<std::string, What> Found(const QString& source, const QString& copy, bool keepsTimes) {
    std::map<std::string, What> found;
    for (const bench::TreeDifference& d : bench::TreeDifferences(
             bench::ListTree(QFile::encodeName(source).toStdString()),
             bench::ListTree(QFile::encodeName(copy).toStdString()), keepsTimes)) {
        EXPECT_TRUE(found.emplace(d.path, d.what).second) << "twice: " << d.Text();
    }
    return found;
}

TEST(TreeCheck, FindsNothingInAGoodCopyAndEveryTimeACopyDidNotKeep) {
    SourceTree source;
    const QString kept = source.Copy(QStringLiteral("kept"), true);
    const QString plain = source.Copy(QStringLiteral("plain"), false);
    EXPECT_EQ(Found(source.root, kept, true), (std::map<std::string, What>{}));
    EXPECT_EQ(Found(source.root, plain, false), (std::map<std::string, What>{}));
    std::map<std::string, What> everyTime;
    for (const std::string& f : source.files) everyTime[f] = What::ModifiedTime;
    EXPECT_EQ(Found(source.root, plain, true), everyTime);
}

// Every file of the copy is damaged in one way, each of which the check must name: other bytes
// of the same size, a modified time a nanosecond off, a file missing or shorter, one too many.
TEST(TreeCheck, NamesEveryDamagedFile) {
    SourceTree source;
    const QString copy = source.Copy(QStringLiteral("copy"), true);
    std::map<std::string, What> expected;
    for (size_t i = 0; i < source.files.size(); ++i) {
        const std::string& f = source.files[i];
        const QString path = copy + QLatin1Char('/') + QString::fromStdString(f);
        const QByteArray raw = QFile::encodeName(path);
        struct stat st {};
        ASSERT_EQ(::stat(raw.constData(), &st), 0) << f;
        if (i == 0) {
            ASSERT_EQ(::truncate(raw.constData(), st.st_size - 1), 0);
            expected[f] = What::Size;
        } else if (i == 1) {
            ASSERT_TRUE(QFile::remove(path));
            expected[f] = What::Missing;
            continue;
        } else if (i % 2 == 0 || f == "big.bin") {
            // The last byte, so that a check of the first block alone misses it.
            const int fd = ::open(raw.constData(), O_RDWR);
            ASSERT_GE(fd, 0);
            char c = 0;
            ASSERT_EQ(::pread(fd, &c, 1, st.st_size - 1), 1);
            c = char(c ^ 1);
            ASSERT_EQ(::pwrite(fd, &c, 1, st.st_size - 1), 1);
            ::close(fd);
            expected[f] = What::Bytes;
        } else {
            st.st_mtim.tv_nsec += 1;
            expected[f] = What::ModifiedTime;
        }
        // Only what is named above differs: the time goes back to the source's (or a
        // nanosecond off it).
        SourceTree::SetTime(path, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    testing_support::WriteFile(copy + QStringLiteral("/folder 3/extra.dat"), "more");
    expected["folder 3/extra.dat"] = What::Extra;
    ASSERT_EQ(expected.size(), size_t(kFiles) + 2);

    EXPECT_EQ(Found(source.root, copy, true), expected);
}

}  // namespace
