#pragma once
// The tree a key-value browser shows: an object's keys (kvbKeysWithFilterBits:
// 15) as its children, each holding the value kvbValueForKey: gives where
// kvbIsValidKey: and kvbAllowsToGetValueForKey: allow it. Children are read
// only when a view asks for them, so cyclic graphs are fine. A value is
// written only where kvbAllowsToTakeValue:forKey: allows it; typed text that
// is a whole number in the C locale is written as a number.

#include <QAbstractItemModel>
#include <memory>
#include <vector>

#include "Platform/Foundation/Class.h"

namespace ns::script {

class KVBrowserModel : public QAbstractItemModel {
 public:
  explicit KVBrowserModel(Object* root, QObject* parent = nullptr);
  ~KVBrowserModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The value shown at an index (the root for the invalid index).
  Object* valueAt(const QModelIndex& index) const;

 private:
  struct Node;
  Node* nodeAt(const QModelIndex& index) const;
  void fetch(Node& node) const;

  std::unique_ptr<Node> root_;
};

}  // namespace ns::script
