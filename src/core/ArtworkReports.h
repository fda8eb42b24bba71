#pragma once
// Skin images of the session-log window and the version window, in the look of the rest of the
// skin (blue title band, light body, blue under the mouse).
#include "core/ArtworkWizard.h"

namespace artwork {

// Images of the main window's ImageList4QM: "kx_logs" (the session-log window's title
// picture, 32 x 32), "kx_about_us" (the version window's background, 380 x 270, with its title
// band and close mark) and "kx_logo" (the version window's logo, 56 x 56).
KeyedPainters ReportsImageList4();
// The session-log window's paging buttons, 16 x 16: "next_reg", "next_dis", "next_ove",
// "back_reg", "back_dis", "back_ove".
KeyedImages PagingImages();
// The session-log list's small icons, 16 x 16, in list order: a Schedule log (a clock), a
// Restore log (a folder with an arrow coming down into it).
KeyedImages SessionLogIcons();

// Where the version window's background draws its close mark (pixels).
constexpr int kAboutCloseLeft = 347, kAboutCloseTop = 8, kAboutCloseWidth = 25,
              kAboutCloseHeight = 16;

}  // namespace artwork
