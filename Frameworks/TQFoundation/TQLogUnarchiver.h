#pragma once
// The platform's unarchiver with two diagnostic switches, both off by
// default: printinfo sends an indented trace of everything decoded to the
// debug log; makexml collects an XML log of the decoded object tree, with an
// internal document type definition derived from the structures met, and
// writes it when the unarchiver ends.
//
// Logs go to a private folder of the user's, logDirectory() (created with
// mode 0700 under the temporary folder, refused when it is a link, not ours
// or open to others), as "<n>.xml" with n counting from 1 in the process;
// each is written to a temporary file first and then renamed into place.
// Texts and attribute values are escaped.
//
// A child run (made with a parent) shares the parent's address numbers and
// copies its settings; when it ends its XML and structure records are
// merged into the parent's.
//
// When a read fails, what every level logged so far is kept, and the log
// ends with a ReadStopped element giving the byte offset and the reason.

#include <string>
#include <utility>
#include <vector>

#include "Frameworks/TQFoundation/TQAddressDictionary.h"
#include "Platform/Foundation/Unarchiver.h"

class TQLogUnarchiver : public ns::Unarchiver {
  NS_CLASS(TQLogUnarchiver)
 public:
  TQLogUnarchiver();
  ~TQLogUnarchiver() override;

  TQLogUnarchiver* initWithParent(TQLogUnarchiver* parent);
  TQLogUnarchiver* initForReadingWithDataParent(const ns::Data& data, TQLogUnarchiver* parent);
  // Decodes the first object of the data with a new log unarchiver; the
  // given unarchiver becomes its parent when it is a log unarchiver that
  // includes other unarchivers' runs. Raises when the data is not a typed
  // stream, as the platform's unarchiveObjectWithData does.
  static ns::Ref<ns::Object> unarchiveObjectWithDataParent(const ns::Data& data,
                                                           ns::Object* unarchiver);

  void setMakexml(bool on) { makexml = on; }
  void setPrintinfo(bool on) { printinfo = on; }
  void setIncludeOtherUnArchiver(bool on) { includeOtherUnArchiver = on; }
  void setMaxElementLength(int n) { maxElementLength = n; }
  void setMaxxmlchildrenlength(int n) { maxxmlchildrenlength = n; }

  // The XML collected so far at the current level.
  const std::string& getXMLEncoding() const { return xmlchildren; }
  void addElementWithSubElements(const std::string& element, const std::string& sequence);
  // The content model of a recorded element.
  std::string structureForElement(const std::string& element) const;
  std::string elements() const;
  std::string internalDTD() const;
  // Writes the XML log; answers its path, empty when it could not be written.
  std::string writeXML();
  static std::string logDirectory();

  ns::Ref<ns::Object> decodeObject() override;
  void decodeValueOfObjCType(const char* type, void* address) override;
  void decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) override;
  void decodeArrayOfObjCType(const char* type, std::size_t count, void* address) override;
  // Logs one decoded scalar.
  void decodeSimpleValueOfObjCTypeAt(const char* type, const void* address);

 private:
  struct Saved {
    std::string xml;
    std::string sequence;
  };
  bool logging() const { return printinfo || makexml; }
  // Runs one decode; when it raises, the innermost failing level notes where
  // and why, and the level that saved (when given) takes back what its
  // children logged.
  template <class Decode>
  void keepingTheLog(Saved* saved, Decode&& decode);
  void noteReadStopped(const ns::Exception& e);
  void decodeStructured1(Saved& saved, const char* kind);
  void decodeStructured2(Saved& saved, const char* kind, const std::string& tag,
                         const void* address, const char* objCType, bool visualFormatation);
  void logFields(const ns::typedstream::Type& type, const unsigned char* address);
  std::string xmlIndent() const { return std::string(2 * static_cast<std::size_t>(indent), ' '); }

  ns::Ref<TQAddressDictionary> addresses;
  std::vector<std::pair<std::string, std::vector<std::string>>> classes;
  std::string xmlchildren;
  std::string subelements;
  bool printinfo = false;
  bool makexml = false;
  int indent = 1;
  int maxElementLength = 100;
  int maxxmlchildrenlength = 10000;
  bool includeOtherUnArchiver = false;
  bool readStopped_ = false;
  ns::Weak<TQLogUnarchiver> parent;
};

// Three blanks per count, sent to the debug log; answers the count.
extern "C" int space(int count);
