#include "Frameworks/TQFoundation/ListReader.h"

#include "Platform/Foundation/Exception.h"

NS_REGISTER_CLASS(ListReader, ns::Object, 0)

ns::Ref<ns::Array> ListReader::readList(ns::Coder& coder) {
  auto reader = ns::make<ListReader>();
  reader->readElements(coder);
  return reader->answer();
}

ns::Ref<ns::Object> ListReader::initWithCoder(ns::Coder& coder) {
  readElements(coder);
  return answer();
}

void ListReader::readElements(ns::Coder& coder) {
  std::int32_t n = 0;
  const bool original = coder.versionForClassName("List") == 0;
  if (original) {
    std::int32_t ignored = 0;
    coder.decodeValues("ii", &ignored, &n);
  } else {
    n = coder.decodeValue<std::int32_t>("i");
  }
  if (n < 0)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency,
                         "old list with negative count " + std::to_string(n));
  coder.requireAvailable(static_cast<std::uint64_t>(n));
  std::vector<ns::Ref<ns::Object>> elements(static_cast<std::size_t>(n));
  if (original || n != 0) coder.decodeArrayOfObjCType("@", elements.size(), elements.data());
  for (const auto& e : elements)
    if (!e) ns::Exception::raise(ns::ArchiverArchiveInconsistency, "nil element in an old list");
  dataPtr = std::move(elements);
  numElements = maxElements = static_cast<std::uint32_t>(n);
}

ns::Ref<ns::Array> ListReader::answer() const { return ns::make<ns::Array>(dataPtr, true); }
