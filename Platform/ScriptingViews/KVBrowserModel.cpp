/*
 * Serves an object's keys to Qt views as a tree of nodes that is filled on demand. A model index
 * carries a node pointer and the invalid index stands for the root, so nodeAt turns either into a
 * node. index and rowCount fetch that node's children through the object's kvb operations. data
 * works from the stored value, while flags and setData turn to the parent's object, which decides
 * what may be written.
 */
#include "Platform/ScriptingViews/KVBrowserModel.h"

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace ns::script {

struct KVBrowserModel::Node {
  Ref<Object> value;
  Ref<Object> key;  // under which the parent holds it; none for the root
  Node* parent = nullptr;
  int row = 0;
  bool fetched = false;
  // Held by pointer so that a node keeps its address when the vector grows; indexes and the
  // children's parent fields point at it.
  std::vector<std::unique_ptr<Node>> children;
};

namespace {

// A missing operation, no answer, or an answer that is not a Number all count as no.
bool answersTrue(Object& o, std::string_view selector, std::initializer_list<Ref<Object>> args) {
  if (!o.respondsTo(selector)) return false;
  Ref<Number> n = as<Number>(o.perform(selector, args));
  return n && n->boolValue();
}

// Values that are shown, not opened.
bool isLeaf(const Object* o) { return !o || as<String>(o) || as<Number>(o); }

// A number when the whole text reads as one in the C locale, else the text.
Ref<Object> valueForText(const std::string& text) {
  // "1.5" and "1e3" become numbers; "12 a" stops before the end and stays text. Empty text needs
  // its own test, since there too end points at the terminator.
  char* end = nullptr;
  const double d = strtodC(text.c_str(), &end);
  if (!text.empty() && end && *end == '\0') return Number::withDouble(d);
  return String::with(text);
}

}  // namespace

KVBrowserModel::KVBrowserModel(Object* root, QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {
  root_->value = root;
}

KVBrowserModel::~KVBrowserModel() = default;

KVBrowserModel::Node* KVBrowserModel::nodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

Object* KVBrowserModel::valueAt(const QModelIndex& index) const {
  return nodeAt(index)->value.get();
}

void KVBrowserModel::fetch(Node& node) const {
  if (node.fetched) return;
  // Set before reading, so an object that raises is not asked again at each rowCount or index.
  node.fetched = true;
  Object* o = node.value.get();
  if (isLeaf(o) || !o->respondsTo("kvbKeysWithFilterBits:")) return;
  try {
    Ref<Array> keys = as<Array>(o->perform("kvbKeysWithFilterBits:", {Number::withInt(15)}));
    if (!keys) return;
    for (const Ref<Object>& key : *keys) {
      auto child = std::make_unique<Node>();
      child->key = key;
      child->parent = &node;
      child->row = int(node.children.size());
      // A key that fails either test still gets a row, with no value, which data shows as "(not
      // readable)".
      if (answersTrue(*o, "kvbIsValidKey:", {key}) &&
          answersTrue(*o, "kvbAllowsToGetValueForKey:", {key}))
        child->value = o->perform("kvbValueForKey:", {key});
      node.children.push_back(std::move(child));
    }
  } catch (const Exception& e) {
    // An object whose keys cannot be read shows none.
    log::error("Key-value browser: " + std::string(e.what()));
  }
}

QModelIndex KVBrowserModel::index(int row, int column, const QModelIndex& parent) const {
  Node* node = nodeAt(parent);
  fetch(*node);
  if (column != 0 || row < 0 || row >= int(node->children.size())) return {};
  return createIndex(row, column, node->children[std::size_t(row)].get());
}

QModelIndex KVBrowserModel::parent(const QModelIndex& child) const {
  Node* node = nodeAt(child);
  // Children of the root answer the invalid index, since the root has no index of its own.
  if (!child.isValid() || node->parent == root_.get()) return {};
  return createIndex(node->parent->row, 0, node->parent);
}

int KVBrowserModel::rowCount(const QModelIndex& parent) const {
  Node* node = nodeAt(parent);
  fetch(*node);
  return int(node->children.size());
}

bool KVBrowserModel::hasChildren(const QModelIndex& parent) const {
  // Answered without fetching, so asking reads no keys; a container that turns out to have no keys
  // still answers true.
  return !isLeaf(nodeAt(parent)->value.get());
}

QVariant KVBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const Node* node = nodeAt(index);
  const std::string key = node->key ? node->key->description() : "";
  // Containers show their class only: describing one would walk its cycles.
  if (!isLeaf(node->value.get()))
    return role == Qt::EditRole
               ? QVariant()
               : QString::fromStdString(key + " (" + node->value->className() + ")");
  const std::string value = node->value ? node->value->description() : "(not readable)";
  return QString::fromStdString(role == Qt::EditRole ? value : key + " = " + value);
}

Qt::ItemFlags KVBrowserModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractItemModel::flags(index);
  const Node* node = nodeAt(index);
  // A node without a value is a leaf too, so a key that cannot be read may still be editable.
  if (index.isValid() && isLeaf(node->value.get()) &&
      answersTrue(*node->parent->value, "kvbAllowsToTakeValueForKey:", {node->key}))
    f |= Qt::ItemIsEditable;
  return f;
}

bool KVBrowserModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  Node* node = nodeAt(index);
  Object& owner = *node->parent->value;
  Ref<Object> given = valueForText(value.toString().toStdString());
  try {
    if (!answersTrue(owner, "kvbAllowsToTakeValue:forKey:", {given, node->key})) return false;
    owner.perform("kvbTakeValue:forKey:", {given, node->key});
    // Read back, as the object may keep something other than what was typed.
    node->value = owner.perform("kvbValueForKey:", {node->key});
  } catch (const Exception& e) {
    log::error("Key-value browser: " + std::string(e.what()));
    return false;
  }
  node->children.clear();
  node->fetched = false;
  emit dataChanged(index, index);
  return true;
}

}  // namespace ns::script
