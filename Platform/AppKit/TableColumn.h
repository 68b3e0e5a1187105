#pragma once
// A column of a table view (NSTableColumn): its identifier (the key its data
// source knows it by), its header title and whether its cells are edited.

#include "Platform/Foundation/String.h"

namespace ns {

class TableView;

class TableColumn : public Object {
  NS_CLASS(TableColumn)
 public:
  TableColumn() = default;
  explicit TableColumn(Object* identifier) : identifier_(identifier) {}

  Object* identifier() const { return identifier_.get(); }
  void setIdentifier(Object* identifier) { identifier_ = identifier; }
  const std::string& headerTitle() const { return title_; }
  void setHeaderTitle(std::string title) { title_ = std::move(title); }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  TableView* tableView() const { return view_.get(); }

 private:
  friend class TableView;
  Ref<Object> identifier_;
  std::string title_;
  bool editable_ = true;
  Weak<TableView> view_;
};

}  // namespace ns
