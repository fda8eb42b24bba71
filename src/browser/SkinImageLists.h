#pragma once
// The pictures of the main window's image lists ImageList1QM and ImageList4QM, which every
// window takes its skin from. They exist once for the whole process, apart from the main
// window: a window can take its icon and button faces without loading the main window, and
// gets the very pictures (same handles) that the main window's lists hand out. Each picture is
// drawn once, when it is first painted or asked for.
#include "platform/forms/ImageList.h"

// The lists, in the main window's key order; built on first use without drawing anything. The
// main window's lists take every image of these (ImageList::AddFrom).
const forms::ImageList& SkinImageList1();
const forms::ImageList& SkinImageList4();
