/*
 * With a recorder set, PlaySystemSound hands each alias to it and returns true instead of sounding
 * the bell; a blank alias returns false and records nothing. Passing nullptr removes the recorder,
 * and a later call returns true without recording.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/Sound.h"

TEST(SystemSound, ARecorderTakesTheAliasesInsteadOfTheBell) {
    QStringList heard;
    platform::SetSoundRecorder([&](const QString& alias) { heard << alias; });
    EXPECT_TRUE(platform::PlaySystemSound("SystemStart"));
    EXPECT_TRUE(platform::PlaySystemSound("SystemExclamation"));
    // No alias, no sound.
    EXPECT_FALSE(platform::PlaySystemSound("  "));
    EXPECT_EQ(heard, QStringList({"SystemStart", "SystemExclamation"}));
    platform::SetSoundRecorder(nullptr);
    EXPECT_TRUE(platform::PlaySystemSound("SystemStart"));  // the bell, not the recorder
    EXPECT_EQ(heard.size(), 2);
}
