// The help pages that the windows open: every link and stylesheet a page names is a page or
// file of the help folder, so no link of the help leads nowhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "../support/TestSupport.h"

TEST(HelpPages, EveryLinkLeadsToAFileOfTheHelp) {
    const QDir help(QDir::cleanPath(QStringLiteral(ORVANE_TEST_DATA) + "/../../assets/help"));
    const QStringList pages = help.entryList({"*.htm", "*.html"}, QDir::Files);
    ASSERT_TRUE(pages.contains("index.htm"));
    ASSERT_GE(pages.size(), 5);
    const QRegularExpression ref(R"re((?:href|src)\s*=\s*"([^"]*)")re",
                                 QRegularExpression::CaseInsensitiveOption);
    int links = 0;
    for (const QString& page : pages) {
        const QString text = QString::fromUtf8(testing_support::FileBytes(help.filePath(page)));
        for (auto it = ref.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            SCOPED_TRACE((page + " -> " + target).toStdString());
            EXPECT_FALSE(target.isEmpty());
            // Pages of the help only: no web address, no path out of the help folder.
            EXPECT_FALSE(target.contains(':')) << "leaves the help";
            EXPECT_FALSE(target.contains('/')) << "leaves the help folder";
            const QString file = target.section('#', 0, 0);
            if (!file.isEmpty()) {
                EXPECT_TRUE(help.exists(file)) << "no such file";
            }
            ++links;
        }
    }
    EXPECT_GT(links, pages.size() * 5);
}
