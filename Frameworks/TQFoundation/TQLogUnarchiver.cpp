#include "Frameworks/TQFoundation/TQLogUnarchiver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileDescriptor.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyListXmlWriter.h"
#include "Platform/Foundation/ScopeExit.h"

NS_REGISTER_CLASS(TQLogUnarchiver, ns::Unarchiver, 0)

namespace {

std::string blanks(int count) {
  return std::string(3 * static_cast<std::size_t>(std::max(count, 0)), ' ');
}

void trace(int indent, const std::string& text) { ns::log::debug(blanks(indent) + text); }

std::string escaped(std::string_view text) {
  std::string out;
  ns::appendXmlEscaped(out, text, ns::XmlEscaping::Attribute);
  return out;
}

std::string joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + ", " + b;
}

std::string low32(const void* p) {
  return ns::format("0x%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)));
}

// Opens the private log folder, creating it; refuses a link, a folder of
// someone else's and one that others may enter.
int openPrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes the file atomically inside the folder: a temporary file, then a rename.
bool writeInto(int folder, const std::string& name, const std::string& text) {
  const std::string temporary = "." + name + ".tmp" + std::to_string(::getpid());
  {
    ns::FileDescriptor file(::openat(folder, temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return false;
    if (ns::writeFully(file.get(), text) != 0 || ::fsync(file.get()) != 0) {
      ::unlinkat(folder, temporary.c_str(), 0);
      return false;
    }
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  return true;
}

int logCount = 0;  // logs written by the process

}  // namespace

extern "C" int space(int count) {
  ns::log::debug(blanks(count));
  return count;
}

TQLogUnarchiver::TQLogUnarchiver() : addresses(ns::make<TQAddressDictionary>()) {}

TQLogUnarchiver::~TQLogUnarchiver() {
  if (!makexml) return;
  try {
    writeXML();
    if (TQLogUnarchiver* p = parent.get()) {
      p->xmlchildren += xmlchildren;
      p->subelements = joined(p->subelements, subelements);
      for (const auto& [element, sequences] : classes)
        for (const auto& s : sequences) p->addElementWithSubElements(element, s);
    }
  } catch (...) {
    ns::log::error("TQLogUnarchiver: the log could not be completed");
  }
}

TQLogUnarchiver* TQLogUnarchiver::initWithParent(TQLogUnarchiver* p) {
  parent = p;
  if (p) {
    addresses = p->addresses;
    printinfo = p->printinfo;
    makexml = p->makexml;
    indent = p->indent;
    maxElementLength = p->maxElementLength;
    maxxmlchildrenlength = p->maxxmlchildrenlength;
    includeOtherUnArchiver = p->includeOtherUnArchiver;
  }
  return this;
}

TQLogUnarchiver* TQLogUnarchiver::initForReadingWithDataParent(const ns::Data& data,
                                                               TQLogUnarchiver* p) {
  initWithParent(p);
  return initForReadingWithData(data) ? this : nullptr;
}

ns::Ref<ns::Object> TQLogUnarchiver::unarchiveObjectWithDataParent(const ns::Data& data,
                                                                   ns::Object* unarchiver) {
  TQLogUnarchiver* p = ns::as<TQLogUnarchiver>(unarchiver);
  if (p && !p->includeOtherUnArchiver) p = nullptr;
  if (p) p->xmlchildren += "  <!-- Begin read with another Unarchiver -->\n";
  ns::Ref<ns::Object> object;
  {
    auto child = ns::make<TQLogUnarchiver>();
    child->initWithParent(p);
    child->readData(data);  // raises for data that is not a typed stream
    object = child->decodeObject();
  }
  if (p) p->xmlchildren += "  <!-- End   read with another Unarchiver -->\n";
  return object;
}

// Structure records

void TQLogUnarchiver::addElementWithSubElements(const std::string& element,
                                                const std::string& sequence) {
  auto it = std::find_if(classes.begin(), classes.end(),
                         [&](const auto& entry) { return entry.first == element; });
  if (it == classes.end()) {
    classes.push_back({element, {}});
    it = classes.end() - 1;
  }
  if (std::find(it->second.begin(), it->second.end(), sequence) == it->second.end())
    it->second.push_back(sequence);
}

std::string TQLogUnarchiver::structureForElement(const std::string& element) const {
  auto it = std::find_if(classes.begin(), classes.end(),
                         [&](const auto& entry) { return entry.first == element; });
  if (it == classes.end()) return "EMPTY";
  const std::vector<std::string>& s = it->second;
  if (s.empty() || (s.size() == 1 && s[0].empty())) return "EMPTY";
  const bool hasEmpty = std::find(s.begin(), s.end(), std::string()) != s.end();
  if (hasEmpty) ns::log::debug("structureForElement:leerer key enthalten");
  if (s.size() > 2 || (s.size() == 2 && s[0] != "nil" && s[1] != "nil") || hasEmpty) return "ANY";
  if (s.size() == 1) return "(" + s[0] + ")";
  std::string model = "((" + s[0] + ")";
  for (std::size_t i = 1; i < s.size(); ++i)
    if (model.size() <= static_cast<std::size_t>(maxElementLength)) model += " | (" + s[i] + ")";
  model += ")";
  return model.size() >= static_cast<std::size_t>(maxElementLength) ? "ANY" : model;
}

std::string TQLogUnarchiver::elements() const {
  std::string out;
  for (const auto& [element, sequences] : classes)
    out += "<!ELEMENT " + element + " " + structureForElement(element) + " >\n";
  out += "\n";
  for (const auto& [element, sequences] : classes)
    out += "<!ATTLIST " + element +
           " ObjCEncoding CDATA #IMPLIED Address CDATA #IMPLIED Nr CDATA #IMPLIED >\n";
  return out;
}

std::string TQLogUnarchiver::internalDTD() const {
  return "<!ELEMENT TQLogUnarchiverResult ANY >\n"
         "<!ELEMENT Reference EMPTY >\n<!ATTLIST Reference Nr CDATA #IMPLIED>\n"
         "<!ELEMENT children_too_long_warning EMPTY >\n"
         "<!ELEMENT nil EMPTY >\n"
         "<!ELEMENT INTEGER (#PCDATA) >\n"
         "<!ATTLIST INTEGER ObjCEncoding CDATA #IMPLIED Address CDATA #IMPLIED >\n"
         "<!ELEMENT FLOAT (#PCDATA) >\n"
         "<!ATTLIST FLOAT ObjCEncoding CDATA #IMPLIED Address CDATA #IMPLIED >\n"
         "<!ELEMENT STRING (#PCDATA) >\n"
         "<!ATTLIST STRING ObjCEncoding CDATA #IMPLIED Address CDATA #IMPLIED >\n"
         "<!ELEMENT other EMPTY >\n"
         "<!ATTLIST other Type CDATA #IMPLIED Address CDATA #IMPLIED Value CDATA #IMPLIED >\n" +
         std::string(readStopped_ ? "<!ELEMENT ReadStopped EMPTY >\n"
                                    "<!ATTLIST ReadStopped Offset CDATA #IMPLIED Reason CDATA "
                                    "#IMPLIED >\n"
                                  : "") +
         "\n" + elements();
}

std::string TQLogUnarchiver::logDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp && *tmp ? tmp : "/tmp";
  return base + "/TQLogUnarchiverResult-" + std::to_string(::geteuid());
}

std::string TQLogUnarchiver::writeXML() {
  const std::string text =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
      "<!DOCTYPE TQLogUnarchiverResult [\n" +
      internalDTD() + "]>\n<TQLogUnarchiverResult>\n" + xmlchildren + "</TQLogUnarchiverResult>\n";
  const std::string folder = logDirectory();
  ns::FileDescriptor fd(openPrivateFolder(folder));
  const std::string name = std::to_string(++logCount) + ".xml";
  if (!fd.valid() || !writeInto(fd.get(), name, text)) {
    ns::log::debug("TQLogUnarchiver: could not write " + folder + "/" + name);
    return {};
  }
  return folder + "/" + name;
}

// Decoding with logging

void TQLogUnarchiver::noteReadStopped(const ns::Exception& e) {
  if (readStopped_) return;
  readStopped_ = true;
  const std::string offset = e.offset() ? std::to_string(*e.offset()) : std::string("?");
  const std::string element = "<ReadStopped Offset=\"" + offset + "\" Reason=\"" +
                              escaped(e.name() + ": " + e.reason()) + "\"/>";
  if (printinfo) trace(indent, element);
  if (!makexml) return;
  xmlchildren += xmlIndent() + element + "\n";
  subelements = joined(subelements, "ReadStopped");
}

template <class Decode>
void TQLogUnarchiver::keepingTheLog(Saved* saved, Decode&& decode) {
  auto unwind = ns::scopeExit([&] {
    if (!saved) return;
    --indent;
    if (!makexml) return;
    xmlchildren = saved->xml + xmlchildren;
    subelements = joined(saved->sequence, subelements);
  });
  try {
    decode();
  } catch (const ns::Exception& e) {
    noteReadStopped(e);
    throw;
  }
  unwind.release();
}

void TQLogUnarchiver::decodeStructured1(Saved& saved, const char* kind) {
  if (printinfo) trace(indent, std::string("<decode") + kind + "/>");
  if (makexml) {
    saved.xml = std::exchange(xmlchildren, {});
    saved.sequence = std::exchange(subelements, {});
  }
  ++indent;
}

void TQLogUnarchiver::decodeStructured2(Saved& saved, const char* kind, const std::string& tag,
                                        const void* address, const char* objCType,
                                        bool visualFormatation) {
  --indent;
  if (printinfo)
    trace(indent, std::string("<endDecode") + kind +
                      (!tag.empty() && !objCType ? " Type=\"" + tag + "\"" : std::string()) +
                      " Address=\"" + low32(address) + "\"/>");
  if (!makexml) return;
  std::string item = xmlIndent();
  if (tag == "nil") {
    item += "<nil/>\n";
  } else {
    std::string number;
    item += "<" + tag;
    if (objCType) item += " ObjCEncoding=\"" + escaped(objCType) + "\"";
    if (address) {
      addresses->insertAddressWithName(address, nullptr);
      number = addresses->getNumberStringForAddress(address)->str();
      item += ns::format(" Address=\"%p\"", address) + " Nr=\"" + number + "\"";
    }
    if (!xmlchildren.empty()) {
      item += visualFormatation ? ">\n" : ">";
      if (maxxmlchildrenlength != 0 &&
          xmlchildren.size() > static_cast<std::size_t>(maxxmlchildrenlength)) {
        item += " <children_too_long_warning/>\n";
        addElementWithSubElements(tag, "children_too_long_warning");
      } else {
        item += xmlchildren;
        addElementWithSubElements(tag, subelements);
      }
      if (visualFormatation) item += xmlIndent() + " ";
      item += "</" + tag + ">\n";
    } else {
      item += " ><Reference Nr=\"" + number + "\"/></" + tag + ">\n";
      addElementWithSubElements(tag, "Reference");
    }
  }
  xmlchildren = saved.xml + item;
  subelements = joined(saved.sequence, tag);
}

ns::Ref<ns::Object> TQLogUnarchiver::decodeObject() {
  if (!logging()) return ns::Unarchiver::decodeObject();
  Saved saved;
  decodeStructured1(saved, "Object");
  ns::Ref<ns::Object> o;
  keepingTheLog(&saved, [&] { o = ns::Unarchiver::decodeObject(); });
  // A text met for the first time is written with its text as contents.
  const auto* text = ns::as<ns::String>(o.get());
  const bool inline_ = makexml && text && xmlchildren.empty() && !addresses->containsAddress(text);
  if (inline_) {
    xmlchildren = escaped(text->str());
    subelements = "#PCDATA";
  }
  decodeStructured2(saved, "Object", o ? o->className() : "nil", o.get(), nullptr, !inline_);
  return o;
}

void TQLogUnarchiver::decodeValueOfObjCType(const char* type, void* address) {
  if (!logging()) return ns::Unarchiver::decodeValueOfObjCType(type, address);
  const char code = type[0];
  if (code == '@' || code == '[' || code == '{') {
    const char* kind = code == '@' ? "id" : (code == '[' ? "array" : "struct");
    Saved saved;
    decodeStructured1(saved, kind);
    keepingTheLog(&saved, [&] { ns::Unarchiver::decodeValueOfObjCType(type, address); });
    std::string tag = kind;
    if (code == '@') {
      const ns::Object* o = static_cast<ns::Ref<ns::Object>*>(address)->get();
      tag = o ? o->className() : "nil";
    } else {
      logFields(ns::typedstream::parseType(type), static_cast<const unsigned char*>(address));
    }
    decodeStructured2(saved, kind, tag, address, type, true);
    return;
  }
  if (printinfo)
    trace(indent, ns::format("<decodeObjC Type=\"%s\" Address=\"", type) + low32(address) + "\"");
  keepingTheLog(nullptr, [&] { ns::Unarchiver::decodeValueOfObjCType(type, address); });
  decodeSimpleValueOfObjCTypeAt(type, address);
}

// Every value of a group is decoded and logged, however many the group holds.
void TQLogUnarchiver::decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) {
  if (!logging()) return ns::Unarchiver::decodeValuesOfObjCTypes(types, addresses);
  Saved saved;
  decodeStructured1(saved, "ObjCValues");
  keepingTheLog(&saved, [&] { ns::Unarchiver::decodeValuesOfObjCTypes(types, addresses); });
  const auto parsed = ns::typedstream::parseTypes(types);
  for (std::size_t i = 0; i < parsed.size(); ++i)
    logFields(parsed[i], static_cast<const unsigned char*>(addresses[i]));
  decodeStructured2(saved, "ObjCValues", "ObjCValues", nullptr, types, true);
}

void TQLogUnarchiver::decodeArrayOfObjCType(const char* type, std::size_t count, void* address) {
  if (!logging()) return ns::Unarchiver::decodeArrayOfObjCType(type, count, address);
  Saved saved;
  decodeStructured1(saved, "array");
  keepingTheLog(&saved, [&] { ns::Unarchiver::decodeArrayOfObjCType(type, count, address); });
  const std::string arrayType = "[" + std::to_string(count) + type + "]";
  logFields(ns::typedstream::parseType(arrayType), static_cast<const unsigned char*>(address));
  decodeStructured2(saved, "array", "array", address, arrayType.c_str(), true);
}

void TQLogUnarchiver::logFields(const ns::typedstream::Type& t, const unsigned char* address) {
  struct Walk {
    TQLogUnarchiver& self;
    void operator()(const ns::typedstream::Type& t, const unsigned char* p) {
      if (t.code == '{') {
        for (std::size_t i = 0; i < t.fields.size(); ++i) (*this)(t.fields[i], p + t.offsets[i]);
      } else if (t.code == '[') {
        for (std::size_t i = 0; i < t.count; ++i) (*this)(t.fields[0], p + i * t.fields[0].size);
      } else {
        const char code[] = {t.code, 0};
        self.decodeSimpleValueOfObjCTypeAt(code, p);
      }
    }
  };
  Walk{*this}(t, address);
}

void TQLogUnarchiver::decodeSimpleValueOfObjCTypeAt(const char* type, const void* address) {
  const auto* p = static_cast<const unsigned char*>(address);
  auto load = [p](auto v) {
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  std::string kind = "INTEGER";
  std::string value;
  switch (type[0]) {
    case 'c':
      value = std::to_string(load(std::int8_t{}));
      break;
    case 'C':
      value = std::to_string(load(std::uint8_t{}));
      break;
    case 's':
      value = std::to_string(load(std::int16_t{}));
      break;
    case 'S':
      value = std::to_string(load(std::uint16_t{}));
      break;
    case 'i':
    case 'l':
      value = std::to_string(load(std::int32_t{}));
      break;
    case 'I':
    case 'L':
      value = std::to_string(load(std::uint32_t{}));
      break;
    case 'q':
      value = ns::format("%lld", static_cast<long long>(load(std::int64_t{})));
      break;
    case 'Q':
      value = ns::format("%llu", static_cast<unsigned long long>(load(std::uint64_t{})));
      break;
    case 'f':
      kind = "FLOAT";
      value = ns::format("%f", static_cast<double>(load(float{})));
      break;
    case 'd':
      kind = "FLOAT";
      value = ns::format("%f", load(double{}));
      break;
    case '*':
      kind = "STRING";
      value = reinterpret_cast<const ns::CString*>(p)->value_or("");
      break;
    case '@':
      kind = "nil";
      value = "nil";
      break;
    case 'v':
      kind = "void";
      value = "void";
      break;
    default:
      kind = "other";
  }
  if (printinfo)
    ns::log::debug(" ObjCEncoding=\"" + std::string(type) + "\" Value=\"" + value + "\"/>");
  if (!makexml) return;
  const std::string opening = xmlIndent() + "<" + kind + " ObjCEncoding=\"" + escaped(type) + "\"" +
                              ns::format(" Address=\"%p\"", address);
  if (!value.empty() || type[0] == '*')
    xmlchildren += opening + ">" + escaped(value) + "</" + kind + ">\n";
  else
    xmlchildren += opening + "/>\n";
  subelements = joined(subelements, kind);
}
