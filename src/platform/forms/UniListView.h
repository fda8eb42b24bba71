#pragma once
// A list in report view: rows with a check box, a small icon, a text and further columns, on a
// Qt model/view pair. Rows are plain objects owned by the list (no widget per row) and have one
// height, so a list of 100,000 rows stays responsive.
//
// Events come from the user: a click on a row's box (or Space on the current row) raises
// BeforeItemCheck, which may cancel, then ItemCheck. Rows checked by code raise nothing.
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace forms {

class UniListView;
class ListModel;

enum ListSortOrderConstants { lvwAscending = 0, lvwDescending = 1 };
enum ListColumnAlignment { lvwColumnLeft = 0, lvwColumnRight = 1, lvwColumnCenter = 2 };

class ListItem {
  public:
    const QString& Key() const { return key_; }
    const QString& Text() const { return text_; }
    void setText(const QString& t);
    // Free text of the caller's own; the list never reads it.
    QString Tag;
    bool Checked() const { return checked_; }
    // Sets the box by code: no events are raised.
    void setChecked(bool c);
    // Index (from 0) into the list's images; -1 for none.
    int SmallIcon() const { return smallIcon_; }
    void setSmallIcon(int index);
    // Cells of the further columns (1 is the first column after the text).
    QString SubItems(int column) const;
    void setSubItems(int column, const QString& text);
    bool Selected() const;
    void setSelected(bool s);
    // Position in the list, from 1.
    int Index() const;
    UniListView* List() const { return list_; }

  private:
    friend class UniListView;
    friend class ListModel;
    ListItem(UniListView* list, const QString& key, const QString& text);
    UniListView* list_;
    mutable int row_ = 0;
    QString key_;
    QString text_;
    bool checked_ = false;
    int smallIcon_ = -1;
    std::vector<QString> cells_;
};

struct ListColumn {
    QString Key;
    QString Text;
    int Width = 1440;  // twips; 0 hides the column
    int Alignment = lvwColumnLeft;
};

class UniListView : public Control, public FormItem {
  public:
    UniListView(Form* owner, const QString& name, QWidget* container = nullptr);
    ~UniListView() override;
    QString TypeName() const override { return QStringLiteral("UniListView"); }

    QTreeView* view() const;

    // ---- Column headers (1-based) ----
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const ListColumn& Column(int index) const;
    // Adds a column at the end; returns its index.
    int AddColumn(const QString& key, const QString& text, int widthTwips = 1440,
                  int alignment = lvwColumnLeft);
    void setColumnText(int index, const QString& text);
    void setColumnWidth(int index, int widthTwips);
    void setColumnAlignment(int index, int alignment);
    void ClearColumns();

    // ---- Rows (1-based) ----
    // Adds a row at index (1 to Count()+1; -1 appends; while Sorted, the row goes to its place
    // in the order instead). A key already in the list raises 35602; an empty key is allowed
    // any number of times.
    ListItem* AddItem(const QString& key, const QString& text, int smallIcon = -1, int index = -1);
    int Count() const { return static_cast<int>(rows_.size()); }
    ListItem* Item(int index) const;  // raises 35600 "Index out of bounds"
    ListItem* ItemByKey(const QString& key) const;
    void Remove(int index);
    void Clear();

    // Small icons, by position from 0.
    void setImages(const QList<QIcon>& images);

    // ---- Look ----
    bool Checkboxes() const { return checkboxes_; }
    void setCheckboxes(bool c);
    // While true (the default) the selection is drawn only while the list has the focus.
    void setHideSelection(bool h);
    void setFontName(const QString& family);
    void setFontSize(double points);

    // ---- Order ----
    // While Sorted, the rows stand in the order of the text of column SortKey (0 the row text,
    // n the n-th sub-item), compared without regard to case; rows with equal texts keep their
    // order. Setting any of the three re-sorts.
    bool Sorted() const { return sorted_; }
    void setSorted(bool s);
    int SortKey() const { return sortKey_; }
    void setSortKey(int column);
    int SortOrder() const { return sortOrder_; }
    void setSortOrder(int order);

    // ---- Selection ----
    ListItem* SelectedItem() const;
    void setSelectedItem(ListItem* item);

    // Repaints the rows.
    void Refresh();
    // The row under a point (twips from the list's top-left corner); nullptr for none.
    ListItem* HitTest(int xTwips, int yTwips) const;

    // Toggles a row's box as a click on it does: BeforeItemCheck (which may cancel), then the
    // change and ItemCheck.
    void UserToggleCheck(ListItem* item);

    // ---- Events ----
    std::function<void(ListItem* item, bool newChecked, bool& Cancel)> onBeforeItemCheck;
    std::function<void(ListItem* item)> onItemCheck;
    std::function<void(ListItem* item)> onItemClick;
    // A click on a column header, with the column's index (from 1).
    std::function<void(int column)> onColumnClick;
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; x and y in twips.
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;

  private:
    friend class ListItem;
    friend class ListModel;
    class View;
    void renumber() const;
    void rowChanged(const ListItem* item);
    int sortedPosition(const ListItem* item) const;
    bool lessThan(const ListItem* a, const ListItem* b) const;
    void resort();
    QModelIndex indexOf(const ListItem* item, int column = 0) const;
    void applyColumnWidths();

    View* view_;
    ListModel* model_;
    std::vector<ListColumn> columns_;
    std::vector<std::unique_ptr<ListItem>> rows_;
    QHash<QString, ListItem*> byKey_;
    QList<QIcon> images_;
    QIcon noImage_;  // a transparent image of the images' size
    // Rows from this position on may carry a stale row_ (after an insert or a removal).
    mutable int firstStale_ = 0;
    bool checkboxes_ = false;
    bool sorted_ = false;
    int sortKey_ = 0;
    int sortOrder_ = lvwAscending;
};

}  // namespace forms
