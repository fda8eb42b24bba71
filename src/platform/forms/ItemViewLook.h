#pragma once
// Looks shared by the kit's item views (the multi-column tree and the report-view list).
class QAbstractItemView;

namespace forms {

// With hide true the selection is drawn only while the view has the focus (the inactive
// highlight takes the base colours); with false it stays drawn as when active.
void SetHideSelectionLook(QAbstractItemView* view, bool hide);

}  // namespace forms
