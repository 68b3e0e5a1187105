#include "Frameworks/TQFoundation/TQFileDictionaryKeyMapper.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

using namespace ns;

NS_REGISTER_CLASS_WITH(TQFileDictionaryKeyMapper, Object, 0, [](Class& c) {
  NS_OPERATION(c, "setFileSuffix:", &TQFileDictionaryKeyMapper::setFileSuffix);
  NS_OPERATION(c, "setIgnoredFilePrefix:", &TQFileDictionaryKeyMapper::setIgnoredFilePrefix);
})

namespace {

int hexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

std::string escaped(unsigned char ch) { return format("%%%02X", ch); }

}  // namespace

std::string TQFileDictionaryKeyMapper::fileKeyForObjectKey(const std::string& key) const {
  if (key.empty()) return "%" + fileSuffix_;
  std::string name;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto ch = static_cast<unsigned char>(key[i]);
    const bool hidesAtStart =
        i == 0 && (ch == '.' || (!ignoredFilePrefix_.empty() &&
                                 ch == static_cast<unsigned char>(ignoredFilePrefix_[0])));
    if (ch == '/' || ch == '\0' || ch == '%' || hidesAtStart)
      name += escaped(ch);
    else
      name += static_cast<char>(ch);
  }
  return name + fileSuffix_;
}

std::optional<std::string> TQFileDictionaryKeyMapper::objectKeyForFileKey(
    const std::string& fileName) const {
  if (!ignoredFilePrefix_.empty() && fileName.starts_with(ignoredFilePrefix_)) return std::nullopt;
  if (!fileSuffix_.empty() && !fileName.ends_with(fileSuffix_)) return std::nullopt;
  const std::string name = fileName.substr(0, fileName.size() - fileSuffix_.size());
  if (name == "%") return std::string();
  std::string key;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size()) {
      const int high = hexValue(name[i + 1]);
      const int low = hexValue(name[i + 2]);
      if (high >= 0 && low >= 0) {
        key += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    key += name[i];  // names written by others keep a lone "%"
  }
  return key;
}
