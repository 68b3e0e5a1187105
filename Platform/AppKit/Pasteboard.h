#pragma once
// The pasteboard (NSPasteboard) over the Qt clipboard: the general
// pasteboard is the system clipboard, the drag pasteboard carries the data
// of the drag being started or dropped, and a pasteboard with a unique name
// lives in memory only. Types keep their platform names; tabular text
// travels as "text/tab-separated-values", plain text as "text/plain" and
// every other type as the private MIME type "application/x-ombrino-<type>".
//
// Declaring types promises their data. Data set later fills the promise;
// a declared type still without data is asked of the owner
// ("pasteboard:provideDataForType:", an object's or a class's operation)
// the first time it is read.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/String.h"

class QMimeData;

namespace ns {

inline constexpr const char* StringPboardType = "NSStringPboardType";
inline constexpr const char* TabularTextPboardType = "NSTabularTextPboardType";

class Pasteboard : public Object {
  NS_CLASS(Pasteboard)
 public:
  enum class Kind { General, Drag, Private };
  explicit Pasteboard(Kind kind = Kind::Private);
  ~Pasteboard() override;

  static Pasteboard& general();
  static Pasteboard& drag();
  static Ref<Pasteboard> withUniqueName() { return make<Pasteboard>(Kind::Private); }

  // Replaces the contents by the promise of these types; answers the new
  // change count. The owner is not retained.
  std::int64_t declareTypesOwner(const std::vector<std::string>& types, Object* owner);
  std::int64_t declareTypesOwnerClass(const std::vector<std::string>& types, Class* owner);
  std::int64_t changeCount() const { return changeCount_; }

  // The types offered, in the order declared.
  std::vector<std::string> types() const;
  // The first of the candidates the pasteboard offers, if any.
  std::optional<std::string> availableTypeFromArray(
      const std::vector<std::string>& candidates) const;

  // Setting answers false for a type that was not declared.
  bool setDataForType(const Data& data, const std::string& type);
  bool setStringForType(const std::string& text, const std::string& type);
  bool setPropertyListForType(const Object& plist, const std::string& type);
  // Null when the type is not offered. A malformed property list raises.
  Ref<Data> dataForType(const std::string& type);
  Ref<String> stringForType(const std::string& type);
  Ref<Object> propertyListForType(const std::string& type);

  static std::string mimeTypeForType(const std::string& type);
  // The platform type of a MIME type; empty for one the workbench does not know.
  static std::string typeForMimeType(const std::string& mime);

  // The Qt side. A drag starts with the drag pasteboard's contents taken
  // away; a drop is read through the drag pasteboard while a DropScope of its
  // data lives.
  std::unique_ptr<QMimeData> takeMimeData();
  const QMimeData* mimeData() const;
  class DropScope {
   public:
    explicit DropScope(const QMimeData* data);
    ~DropScope();
    DropScope(const DropScope&) = delete;
    DropScope& operator=(const DropScope&) = delete;

   private:
    const QMimeData* previous_;
  };

 private:
  struct Impl;
  std::int64_t declare(const std::vector<std::string>& types,
                       std::function<void(Pasteboard&, const std::string&)> provider);

  Kind kind_;
  std::int64_t changeCount_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ns
