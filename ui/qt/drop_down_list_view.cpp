// drop_down_list_view.cpp: a DropDownList as the core's list of choices.
#include "ui/qt/drop_down_list_view.h"

#include "ui/qt/drop_down_list.h"

namespace quillbrook {

// Goes through ClearItems, so nothing is selected afterwards and, as with every fill here,
// userSelected is never emitted.
void DropDownListView::Clear() {
  list_.ClearItems();
}

// Goes through AppendItem, so the first item appended to an empty list becomes the selected one.
void DropDownListView::Append(const std::string& item) {
  list_.AppendItem(QString::fromStdString(item));
}

std::vector<std::string> DropDownListView::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list_.count()));
  for (int i = 0; i < list_.count(); ++i) {
    items.push_back(list_.itemText(i).toStdString());
  }
  return items;
}

// An empty hint stores a null QVariant, which takes the item's tooltip away rather than leaving an
// empty one.
void DropDownListView::SetItemHint(int index, const std::string& hint) {
  list_.setItemData(index, hint.empty() ? QVariant() : QVariant(QString::fromStdString(hint)),
                    Qt::ToolTipRole);
}

// setCurrentIndex is no user gesture, so activated and userSelected do not follow; an index of -1
// leaves no item selected.
void DropDownListView::Select(int index) {
  list_.setCurrentIndex(index);
}

std::string DropDownListView::Text() const {
  return list_.SelectedText().toStdString();
}

}  // namespace quillbrook
