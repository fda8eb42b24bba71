// A search from the main window whose result file cannot be read whole.
#include <QFileInfo>
#include <QRegularExpression>

#include "../remoteops/RemoteOpsTestSupport.h"
#include "../support/FailCalls.h"
#include "ReadFaults.h"

using namespace remoteopstest;

namespace {
class SearchResultFault : public RemoteOps {};
}  // namespace

// Twenty matching files in a folder (the engine's search of it writes the result file), and
// the result file's read failing at once, failing after its first 500 bytes, or ending there
// before its size: the user is told that the results could not be read completely (never a
// short list passed off as the whole), and the trace names the file and the error.
TEST_F(SearchResultFault, AResultFileThatCannotBeReadWholeIsSaid) {
    std::map<QString, QByteArray> files;
    for (int i = 0; i < 20; ++i)
        files[QString("Docs/report %1.txt").arg(i, 2, 10, QChar('0'))] = "r";
    for (const readfaults::ReadFault& c : readfaults::Ways(500)) {
        SCOPED_TRACE(c.what);
        SignIn(files);
        MesgBoxForm::AnsweredTexts().clear();
        for (int i = 0; i < 5; ++i) MesgBoxForm::QueueAnswer(0);
        QStringList rows;
        When done(
            [] {
                return SearchIdle() && !frmSearchRemote->bSearchFromMainScreen &&
                       !frmSearchRemote->bSingleCall;
            },
            [&] {
                rows = Rows();
                AltKey(frmSearchRemote->txt_Searchkey->widget(), Qt::Key_C);
            },
            "the search from the main window");
        failcalls::Set({c.Rule("*/OrvaneSearchResult.txt")});
        forms::UniTextBoxEx* box = Ruzud->txtSearchText;
        box->setText(QString());
        box->SetFocus();
        TypeText(box->widget(), "report");
        QTest::keyClick(box->widget(), Qt::Key_Return);
        ASSERT_TRUE(done.done());
        const QStringList hits = failcalls::HitLines();
        failcalls::Clear();
        EXPECT_TRUE(readfaults::Given(hits)) << "the fault was never given";
        EXPECT_LT(rows.size(), 20);
        EXPECT_EQ(MesgBoxForm::AnsweredTexts(),
                  QStringList{"The search results could not be read completely, so the list may "
                              "miss some of them. The trace file tells why."});
        const QRegularExpression traceLine(
            QRegularExpression::escape("Error in ParseSearchResultFile: " + DataFolder() +
                                       "/OrvaneSearchResult.txt could not be read: ") +
            c.WhyPattern("Input/output error") + "$");
        EXPECT_FALSE(testing_support::TraceLines().filter(traceLine).isEmpty())
            << testing_support::TraceLines().join("\n").toStdString();
    }
}
