/*
 * Checks that a pasteboard asks its owner for declared data when it is first read and keeps the
 * answer for later reads. Further tests cover the MIME names that types travel under and the
 * general pasteboard's tie to the system clipboard. The last part moves data out of the drag
 * pasteboard, as the start of a drag does, and reads it back inside a drop scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

// Provides each type it is asked for with a text naming the type.
class PasteboardTestOwner : public Object {
  NS_CLASS(PasteboardTestOwner)
 public:
  std::vector<std::string> asked;
  void pasteboardProvideDataForType(Pasteboard* pb, const std::string& type) {
    // The record lets the test count requests, and so tell a kept answer from one made again.
    asked.push_back(type);
    pb->setStringForType("made for " + type, type);
  }
};

}  // namespace

// The owner is asked through this operation name, whose two parts match the method's two
// arguments.
NS_REGISTER_CLASS_WITH(PasteboardTestOwner, Object, 0, [](Class& c) {
  NS_OPERATION(
      c, "pasteboard:provideDataForType:", &PasteboardTestOwner::pasteboardProvideDataForType);
})

TEST(Pasteboard, DeclaredTypesAreProvidedOnceWhenFirstRead) {
  auto pb = Pasteboard::withUniqueName();
  auto owner = make<PasteboardTestOwner>();
  const auto before = pb->changeCount();
  EXPECT_GT(pb->declareTypesOwner({"Mine", TabularTextPboardType, StringPboardType}, owner.get()),
            before);
  EXPECT_EQ(pb->types(),
            (std::vector<std::string>{"Mine", TabularTextPboardType, StringPboardType}));
  // The caller's order decides: "Other" is not declared, so the string type wins as next in the
  // list, although "Mine" was declared first.
  EXPECT_EQ(pb->availableTypeFromArray({"Other", StringPboardType, "Mine"}), StringPboardType);
  EXPECT_FALSE(pb->availableTypeFromArray({"Other"}));

  // Data set directly needs no request, so the owner stays unasked; a type that was not declared
  // is refused.
  ASSERT_TRUE(pb->setStringForType("set at once", "Mine"));
  EXPECT_FALSE(pb->setStringForType("x", "Undeclared"));
  EXPECT_EQ(pb->stringForType("Mine")->str(), "set at once");
  EXPECT_TRUE(owner->asked.empty());

  EXPECT_EQ(pb->stringForType(StringPboardType)->str(), "made for NSStringPboardType");
  EXPECT_EQ(pb->stringForType(StringPboardType)->str(), "made for NSStringPboardType");
  // Two reads, one request: the first answer was kept.
  EXPECT_EQ(owner->asked, std::vector<std::string>{StringPboardType});
  EXPECT_FALSE(pb->dataForType("Undeclared"));

  // Declaring again replaces the contents.
  pb->declareTypesOwner({"Plist"}, nullptr);
  EXPECT_FALSE(pb->stringForType("Mine"));
  auto plist = Dictionary::with({{String::with("k"), Array::with({String::with("v")})}});
  ASSERT_TRUE(pb->setPropertyListForType(*plist, "Plist"));
  EXPECT_TRUE(plist->isEqual(pb->propertyListForType("Plist").get()));
}

TEST(Pasteboard, TypesTravelAsMimeTypes) {
  const std::pair<std::string, std::string> cases[] = {
      {TabularTextPboardType, "text/tab-separated-values"},
      {StringPboardType, "text/plain"},
      {"TQTableDataPasteboardType", "application/x-ombrino-TQTableDataPasteboardType"}};
  // Checked in both directions, since a drop has to recover the type from its MIME name. A type
  // without a standard MIME name carries its own name after a prefix.
  for (const auto& [type, mime] : cases) {
    EXPECT_EQ(Pasteboard::mimeTypeForType(type), mime);
    EXPECT_EQ(Pasteboard::typeForMimeType(mime), type);
  }
  EXPECT_EQ(Pasteboard::typeForMimeType("image/png"), "");
}

TEST(Pasteboard, GeneralIsTheClipboardAndADropIsReadThroughTheDragPasteboard) {
  auto& general = Pasteboard::general();
  general.declareTypesOwner({StringPboardType}, nullptr);
  general.setStringForType("to the clipboard", StringPboardType);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "to the clipboard");
  QGuiApplication::clipboard()->setText("from elsewhere");
  EXPECT_EQ(general.stringForType(StringPboardType)->str(), "from elsewhere");
  // Once something else has written to the clipboard the earlier declaration no longer counts:
  // reads give the new text and writes are refused.
  EXPECT_FALSE(general.setStringForType("not ours any more", StringPboardType));

  auto& drag = Pasteboard::drag();
  drag.declareTypesOwner({"Row"}, nullptr);
  drag.setStringForType("7", "Row");
  // Hands the contents over to the caller and leaves the drag pasteboard empty, as the next check
  // shows.
  std::unique_ptr<QMimeData> started = drag.takeMimeData();
  EXPECT_FALSE(drag.dataForType("Row"));
  {
    // The scope gets a plain pointer, so started must outlive it; when the scope ends the drag
    // pasteboard reads as empty again.
    Pasteboard::DropScope scope(started.get());
    EXPECT_EQ(drag.stringForType("Row")->str(), "7");
  }
  EXPECT_FALSE(drag.dataForType("Row"));
}
