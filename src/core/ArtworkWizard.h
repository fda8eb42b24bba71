#pragma once
// Skin images of the restore wizard, the progress window and the main window's Restore,
// Delete and Refresh buttons, drawn in the look of the rest of the skin. They join the main
// window's image lists ImageList1QM and ImageList4QM.
#include <QPixmap>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace artwork {

using KeyedImages = std::vector<std::pair<QString, QPixmap>>;
// Images by key, each with the routine that draws it: a list takes them to draw when first
// used, so that nothing is drawn for a window that is never shown.
using KeyedPainters = std::vector<std::pair<QString, std::function<QPixmap()>>>;
// Images of ImageList1QM: "kx_help", "refresh_reg", "refresh_ovr", "refresh_disable",
// "delete_reg", "delete_ovr".
KeyedPainters WizardImageList1();
// Images of ImageList4QM: "kx_folder", "kx_tooltip_progress" (the progress window's
// background, 480 x 220), "kx_main_res", "kx_main_res_ovr", "Del_Reg".
KeyedPainters WizardImageList4();

}  // namespace artwork
