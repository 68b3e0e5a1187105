/*
 * Keeps typed data in Qt mime data and delivers it lazily. Declaring types creates a
 * PromisedMimeData, which goes to the system clipboard for the general pasteboard and into held
 * for the others; declared remembers it so that later setters can fill it. Reads choose their
 * source in mimeData(), and reading a promised type without data calls the provider, which answers
 * by calling a setter on the same pasteboard. Types must therefore be declared before data is set.
 */
#include "Platform/AppKit/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSet>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/PropertyList.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Pasteboard, "NSPasteboard", Object, 0, NS_FACTORY(Pasteboard), NS_NO_SETUP)

namespace {

constexpr const char* PrivatePrefix = "application/x-ombrino-";

// Mime data whose declared formats are filled by a provider when first read.
class PromisedMimeData : public QMimeData {
 public:
  PromisedMimeData(QStringList formats, std::function<void(const std::string&)> provider)
      : formats_(std::move(formats)), provider_(std::move(provider)) {}

  QStringList formats() const override { return formats_; }
  bool hasFormat(const QString& mime) const override { return formats_.contains(mime); }
  bool declares(const QString& mime) const { return formats_.contains(mime); }
  void fill(const QString& mime, const QByteArray& bytes) {
    filled_.insert(mime);
    setData(mime, bytes);
  }

 protected:
  // Qt calls this when data is read. A provider that answers comes back through setDataForType and
  // fill(), so the base class then finds the bytes stored. filled_ is mutable because this happens
  // inside a const read.
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    if (formats_.contains(mime) && !filled_.contains(mime) && provider_) {
      // Marking before the call also stops recursion: a provider that reads the same type goes
      // straight to the base class.
      filled_.insert(mime);  // asked once, even when the owner provides nothing
      provider_(Pasteboard::typeForMimeType(mime.toStdString()));
    }
    return QMimeData::retrieveData(mime, type);
  }

 private:
  QStringList formats_;
  std::function<void(const std::string&)> provider_;
  mutable QSet<QString> filled_;
};

const QMimeData* dropData = nullptr;  // the drop being read

}  // namespace

struct Pasteboard::Impl {
  std::unique_ptr<QMimeData> held;      // a drag or private pasteboard's contents
  // The clipboard, held or the taker of a drag's data owns the object; the QPointer turns null
  // once it is deleted, after which setters answer false.
  QPointer<PromisedMimeData> declared;  // what this pasteboard declared last
};

Pasteboard::Pasteboard(Kind kind) : kind_(kind), impl_(std::make_unique<Impl>()) {}
Pasteboard::~Pasteboard() = default;

Pasteboard& Pasteboard::general() {
  static Pasteboard* p = make<Pasteboard>(Kind::General).leak();
  return *p;
}

Pasteboard& Pasteboard::drag() {
  static Pasteboard* p = make<Pasteboard>(Kind::Drag).leak();
  return *p;
}

std::string Pasteboard::mimeTypeForType(const std::string& type) {
  if (type == TabularTextPboardType) return "text/tab-separated-values";
  if (type == StringPboardType) return "text/plain";
  return PrivatePrefix + type;
}

// Reverses mimeTypeForType: "application/x-ombrino-Foo" gives "Foo". Formats such as "text/html"
// give the empty text, by which types() leaves them out.
std::string Pasteboard::typeForMimeType(const std::string& mime) {
  if (mime == "text/tab-separated-values") return TabularTextPboardType;
  if (mime == "text/plain") return StringPboardType;
  if (mime.starts_with(PrivatePrefix)) return mime.substr(std::string_view(PrivatePrefix).size());
  return {};
}

// A drop being read goes before contents held for a drag. The result can be null, as when there is
// no GUI application or held was taken, so callers check it.
const QMimeData* Pasteboard::mimeData() const {
  if (kind_ == Kind::Drag && dropData) return dropData;
  if (kind_ == Kind::General)
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()->mimeData()
               : nullptr;
  return impl_->held.get();
}

// The clipboard owns the general pasteboard's data, so there is nothing to hand over. For the
// others held becomes empty, but declared still points at the data, so promises can be filled
// while the new owner keeps it.
std::unique_ptr<QMimeData> Pasteboard::takeMimeData() {
  if (kind_ == Kind::General) return nullptr;
  return std::move(impl_->held);
}

std::int64_t Pasteboard::declare(const std::vector<std::string>& types,
                                 std::function<void(Pasteboard&, const std::string&)> provider) {
  QStringList formats;
  for (const auto& t : types) formats << QString::fromStdString(mimeTypeForType(t));
  // Mime data that was handed over can outlive this pasteboard, so the callback holds it weakly
  // and does nothing once it is gone.
  Weak<Pasteboard> self(this);
  auto* data = new PromisedMimeData(formats, [self, provider](const std::string& type) {
    if (self && provider) provider(*self.get(), type);
  });
  impl_->declared = data;
  if (kind_ == Kind::General) {
    // Without a GUI application there is no clipboard to take the data. Deleting it also clears
    // declared, and the change count stays as it was.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      delete data;
      return changeCount_;
    }
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes it
  } else {
    impl_->held.reset(data);
  }
  return ++changeCount_;
}

std::int64_t Pasteboard::declareTypesOwner(const std::vector<std::string>& types, Object* owner) {
  Weak<Object> weakOwner(owner);
  return declare(types, [weakOwner](Pasteboard& pb, const std::string& type) {
    Object* o = weakOwner.get();
    if (o && o->respondsTo("pasteboard:provideDataForType:"))
      o->perform("pasteboard:provideDataForType:", {Ref<Object>(&pb), String::with(type)});
  });
}

std::int64_t Pasteboard::declareTypesOwnerClass(const std::vector<std::string>& types,
                                                Class* owner) {
  return declare(types, [owner](Pasteboard& pb, const std::string& type) {
    if (owner && owner->respondsToClassOperation("pasteboard:provideDataForType:")) {
      const Ref<Object> args[] = {Ref<Object>(&pb), String::with(type)};
      owner->performClassOperation("pasteboard:provideDataForType:", args);
    }
  });
}

std::vector<std::string> Pasteboard::types() const {
  std::vector<std::string> out;
  if (const QMimeData* data = mimeData())
    for (const QString& mime : data->formats())
      if (auto t = typeForMimeType(mime.toStdString()); !t.empty()) out.push_back(t);
  return out;
}

// The order of the candidates decides, not that of the pasteboard. For promised data hasFormat
// looks only at the declared list, so asking does not call the provider.
std::optional<std::string> Pasteboard::availableTypeFromArray(
    const std::vector<std::string>& candidates) const {
  const QMimeData* data = mimeData();
  if (!data) return std::nullopt;
  for (const auto& t : candidates)
    if (data->hasFormat(QString::fromStdString(mimeTypeForType(t)))) return t;
  return std::nullopt;
}

bool Pasteboard::setDataForType(const Data& data, const std::string& type) {
  PromisedMimeData* target = impl_->declared.data();
  const QString mime = QString::fromStdString(mimeTypeForType(type));
  if (!target || !target->declares(mime)) return false;
  const auto& bytes = data.bytes();
  target->fill(mime, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<qsizetype>(bytes.size())));
  return true;
}

bool Pasteboard::setStringForType(const std::string& text, const std::string& type) {
  return setDataForType(*Data::with(text), type);
}

bool Pasteboard::setPropertyListForType(const Object& plist, const std::string& type) {
  return setDataForType(*Data::with(PropertyList::write(&plist, PropertyListFormat::Xml)), type);
}

Ref<Data> Pasteboard::dataForType(const std::string& type) {
  const QMimeData* data = mimeData();
  const QString mime = QString::fromStdString(mimeTypeForType(type));
  if (!data || !data->hasFormat(mime)) return nullptr;
  // This read may run the provider. A type that is offered but left unfilled gives zero bytes, not
  // null.
  const QByteArray bytes = data->data(mime);
  return Data::with(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

Ref<String> Pasteboard::stringForType(const std::string& type) {
  Ref<Data> data = dataForType(type);
  if (!data) return nullptr;
  const auto& b = data->bytes();
  return String::with(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

Ref<Object> Pasteboard::propertyListForType(const std::string& type) {
  Ref<Data> data = dataForType(type);
  if (!data) return nullptr;
  const auto& b = data->bytes();
  return PropertyList::read(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// Scopes may nest: each puts back the pointer it replaced, so they must end in reverse order. The
// data is not owned and has to outlive the scope.
Pasteboard::DropScope::DropScope(const QMimeData* data) : previous_(dropData) { dropData = data; }
Pasteboard::DropScope::~DropScope() { dropData = previous_; }

}  // namespace ns
