#include <gtest/gtest.h>

#include "platform/Autostart.h"

// The Exec value must give the desktop back exactly the path, whatever it holds.
TEST(Autostart, ExecArgumentQuotesAndEscapes) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/app/run", R"("/opt/app/run")"},
        {"/opt/my app/run", R"("/opt/my app/run")"},
        {R"(/opt/a"b/run)", R"("/opt/a\\"b/run")"},
        {"/opt/$HOME/`x`/run", R"("/opt/\\$HOME/\\`x\\`/run")"},
        {R"(/opt/back\slash/run)", R"("/opt/back\\\\slash/run")"},
        {"/opt/100%/%f", R"("/opt/100%%/%%f")"},
        {"/opt/a;b&c|d", R"("/opt/a;b&c|d")"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::DesktopExecArgument(c.path), c.exec) << c.path;
}
