// The skin's images are handed to hidden windows by size before they are drawn: the size each
// key is said to have must be the size its drawing comes out at.
#include <gtest/gtest.h>

#include "../support/TestSupport.h"
#include "browser/RuzudArtwork.h"
#include "core/Artwork.h"
#include "core/TreeArtwork.h"

TEST(ArtworkSizes, EverySizedKeyIsDrawnAtItsSize) {
    QStringList shared = artwork::ImageList1Keys() + artwork::ImageList4Keys() +
                         artwork::LoginImageKeys();
    for (const QString& key : shared) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_FALSE(artwork::ImageSize(key).isEmpty());
        EXPECT_EQ(artwork::Draw(key).size(), artwork::ImageSize(key));
    }
    const QStringList mainWindow = artwork::MainWindowList1Keys() +
                                   artwork::MainWindowList4Keys() + artwork::MainWindowZavKeys();
    for (const QString& key : mainWindow) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_FALSE(artwork::MainWindowImageSize(key).isEmpty());
        EXPECT_EQ(artwork::DrawMainWindow(key).size(), artwork::MainWindowImageSize(key));
    }
    for (const QString& key : artwork::TreeImageKeys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(artwork::DrawTreeImage(key).size(), artwork::kTreeImageSize);
    }
    // A key the skin does not have has no size, so a list draws it when asked, as before.
    EXPECT_TRUE(artwork::ImageSize("kx_missing").isEmpty());
    EXPECT_TRUE(artwork::MainWindowImageSize("kx_missing").isEmpty());
}
