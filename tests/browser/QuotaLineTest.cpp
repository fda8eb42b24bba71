// The quota line: bar, texts and stored values from the engine's quota reply.
#include <gtest/gtest.h>

#include "../support/NullEngine.h"
#include "../support/TestSupport.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/Transfer.h"
#include "platform/AppPaths.h"
#include "platform/Locale.h"
#include "signin/clsController.h"

namespace {
// File-scope pointers to the fixture's fields: the engine factory is a captureless lambda, so
// QuotaEngine reaches the reply and the call count through these. SetUp must set them before any
// engine is asked.
QString* quotaReply = nullptr;
int* quotaCalls = nullptr;

// Engine whose quota answer is whatever the test put in reply, and which counts how often it is
// asked.
class QuotaEngine : public NullEngine {
  public:
    QString GetQuotaInfo() override {
        ++*quotaCalls;
        return *quotaReply;
    }
};

class QuotaLine : public ::testing::Test {
  protected:
    void SetUp() override {
        quotaReply = &reply;
        quotaCalls = &calls;
        // Each engine the client asks for is a new QuotaEngine, and all of them share the same
        // reply and count.
        SetServiceEngineFactory(
            []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<QuotaEngine>(); });
        // The data folder is made before the test reads and writes profile values such as
        // UsedSpace.
        platform::CreateOwnerOnlyFolder(DataFolder());
        // Trf_UpdateKestrixDiskInfo asks the engine only while this is true;
        // NothingChangesWithoutAnAnswer checks the false case.
        bConnected = true;
        // Blanks and the newline are trimmed in the version line, which shows "...: ann".
        strDisplayUserName = " ann\n ";
    }
    QString reply;
    int calls = 0;
};
}  // namespace

// Only the part of the reply before '/' is used; the total comes from strQuotaTotalMB. Bar =
// used/total × 100, capped at 100: 512/1024 gives 50, and 1536.6/1024 caps at 100 and turns the
// bar to 0x4D4DFF. For -5 the minus sign is dropped, so 5/1024 × 100 gives 0.48828125. The line
// rounds to whole MB with thousands separators, while the profile keeps the raw "1536.6 MB".
TEST_F(QuotaLine, BarTextsAndStoredValues) {
    struct Case {
        QString reply, totalMB;
        double bar;
        unsigned color;
        QString line, tip, used, total;
    } cases[] = {
        {"512/2048", "1024", 50, 0x0DDF27, "Quota Used: 512 MB Out of 1,024 MB",
         " 512 MB Out Of 1,024 MB ", "512 MB", "1024 MB"},
        {"1536.6/x", "1024", 100, 0x4D4DFF, "Quota Used: 1,537 MB Out of 1,024 MB",
         " 1,537 MB Out Of 1,024 MB ", "1536.6 MB", "1024 MB"},
        {"-5/10", "1024", 0.48828125, 0x0DDF27, "Quota Used: 5 MB Out of 1,024 MB",
         " 5 MB Out Of 1,024 MB ", "5 MB", "1024 MB"},  // the "-" is dropped
        {"no slash", "1024", 0, 0x0DDF27, "Quota Used: 0 MB Out of 1,024 MB",
         " 0 MB Out Of 1,024 MB ", "0 MB", "1024 MB"},
        {"300/1", "", 0, 0x0DDF27, "Quota Used: 300 MB Out of 0 MB", " 300 MB Out Of 0 MB ",
         "300 MB", "0 MB"},  // no total: the bar is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        // Value and colour are reset on each pass, so a case that leaves the bar alone (no total)
        // reads back 0 and the green.
        Ruzud->KXDiskPBar->setValue(0);
        Ruzud->KXDiskPBar->setBarColor(0x0DDF27);
        reply = c.reply;
        strQuotaTotalMB = c.totalMB;
        Transfer->Trf_UpdateKestrixDiskInfo();
        EXPECT_DOUBLE_EQ(Ruzud->KXDiskPBar->Value(), c.bar);
        EXPECT_EQ(Ruzud->KXDiskPBar->BarColor(), c.color);
        EXPECT_EQ(Ruzud->lblUserQuota->Caption(), c.line);
        EXPECT_EQ(Ruzud->KXDiskPBar->ToolTipText(), c.tip);
        EXPECT_EQ(Ruzud->lblVersionDisp->Caption(), "Orvane for Quillmere - Zazavez Azivizo: ann");
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("UsedSpace"), c.used);
        EXPECT_EQ(Transfer->Trf_ReadUserProfile("TotalSpace"), c.total);
        EXPECT_EQ(strQuotaUsed, c.used);
        EXPECT_EQ(strQuotaTotal, c.total);
        // The cursor is back to the default after each update.
        EXPECT_EQ(Ruzud->MousePointer(), 0);
    }
}

TEST_F(QuotaLine, NothingChangesWithoutAnAnswer) {
    Ruzud->lblUserQuota->setCaption("before");
    // An empty reply, "0" and "-0" all count as no answer: nothing on the line is touched.
    for (const QString& r : {QString(""), QString("0"), QString("-0")}) {
        reply = r;
        Transfer->Trf_UpdateKestrixDiskInfo();
        EXPECT_EQ(Ruzud->lblUserQuota->Caption(), "before") << r.toStdString();
        EXPECT_EQ(Ruzud->MousePointer(), 0);
    }
    // Signed out: the engine is not even asked.
    bConnected = false;
    // The count is reset so that the check below counts only the call made while signed out.
    calls = 0;
    reply = "1/2";
    Transfer->Trf_UpdateKestrixDiskInfo();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Ruzud->lblUserQuota->Caption(), "before");
}
