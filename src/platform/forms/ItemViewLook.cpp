/*
 * Adjusts a view's palette so that its inactive selection colours either merge into the background
 * or match the active ones.
 */
#include "platform/forms/ItemViewLook.h"

#include <QAbstractItemView>
#include <QPalette>

namespace forms {

void SetHideSelectionLook(QAbstractItemView* view, bool hide) {
    QPalette pal = view->palette();
    const QColor active = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor activeText = pal.color(QPalette::Active, QPalette::HighlightedText);
    // Only the Inactive group changes, so a focused view draws its selection as before.
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 hide ? pal.color(QPalette::Active, QPalette::Base) : active);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 hide ? pal.color(QPalette::Active, QPalette::Text) : activeText);
    view->setPalette(pal);
}

}  // namespace forms
