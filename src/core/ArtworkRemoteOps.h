#pragma once
// Skin images of the search window and the delete window, in the look of the rest of the skin.
// They join the main window's image lists.
#include "core/ArtworkWizard.h"

namespace artwork {

// Images of ImageList1QM: "kx_search_topcentre" (a tile of the title band),
// "kx_search_topleft" (the band's left end with a magnifier) and "kx_delete_topcentre" (the
// delete window's band tile).
KeyedPainters RemoteOpsImageList1();
// Images of ImageList4QM: "kx_search", the search window's title picture (32 x 32).
KeyedPainters RemoteOpsImageList4();

}  // namespace artwork
