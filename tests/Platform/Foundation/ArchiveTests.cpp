/*
 * Checks that object graphs and plain C values written by Archiver come back through Unarchiver,
 * and that the bytes in between match hand-written fixtures. roundTrip() writes and reads one root
 * in a single step, while reader() opens an Unarchiver that a test walks through in the order the
 * values were encoded. Three small registered classes add what the built-in ones do not show:
 * conditional references, replacement while decoding, and short-lived objects. Other tests feed
 * damaged streams and look at the exception's name, reason and byte offset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

using namespace ns;
using archivetest::hex;
using archivetest::hexOf;
using archivetest::MacHeader;
using archivetest::NeXTHeader;
using archivetest::streamData;

// A small graph node: a name, a child encoded unconditionally and a peer
// encoded conditionally.
class ArchiveTestNode : public Object {
  NS_CLASS(ArchiveTestNode)
 public:
  Ref<String> name;
  Ref<Object> child;
  Ref<Object> peer;
  // Stays -1 until initWithCoder runs, which tells a node that was never decoded from one read
  // with version 0.
  std::int64_t versionRead = -1;

  // initWithCoder must read in this same order. The child goes before the peer, and the
  // conditional call alone does not bring the peer into the archive.
  void encodeWithCoder(Coder& c) const override {
    c.encodeObject(name.get());
    c.encodeObject(child.get());
    c.encodeConditionalObject(peer.get());
  }
  Ref<Object> initWithCoder(Coder& c) override {
    versionRead = c.versionForClassName("ArchiveTestNode");
    name = c.decodeObjectOf<String>();
    child = c.decodeObject();
    // A conditional reference is read like the others. It comes back null when the archive holds
    // no such object.
    peer = c.decodeObject();
    return Ref<Object>(this);
  }
};
// The 3 is the class version that goes into the archive, and is what versionRead is compared with.
NS_REGISTER_CLASS(ArchiveTestNode, Object, 3)

// Reads as a text in its own place, as the older collections do.
class ArchiveTestStandIn : public Object {
  NS_CLASS(ArchiveTestStandIn)
 public:
  void encodeWithCoder(Coder& c) const override { c.encodeValue("i", std::int32_t{7}); }
  // Answers a text instead of itself, so the unarchiver has to put the returned object, not the
  // one it created, into the graph.
  Ref<Object> initWithCoder(Coder& c) override {
    return String::with("stand-in " + std::to_string(c.decodeValue<std::int32_t>("i")));
  }
};
NS_REGISTER_CLASS(ArchiveTestStandIn, Object, 0)

// Encodes texts it makes on the fly and drops at once, as classes that
// archive derived values do.
class ArchiveTestTemporaries : public Object {
  NS_CLASS(ArchiveTestTemporaries)
 public:
  void encodeWithCoder(Coder& c) const override {
    // Each text loses its last outside reference when its statement ends, so the next one may land
    // at the same address. An archiver that told objects apart by address without keeping them
    // would then write a reference to an earlier text.
    for (int i = 0; i < 8; ++i) c.encodeObject(String::mutableWith(std::to_string(i)).get());
  }
  Ref<Object> initWithCoder(Coder& c) override {
    // The count must match the encoder's eight: one fewer leaves data unread, one more runs past
    // the object's end.
    for (int i = 0; i < 8; ++i) read.push_back(c.decodeObjectOf<String>()->str());
    return Ref<Object>(this);
  }
  std::vector<std::string> read;
};
NS_REGISTER_CLASS(ArchiveTestTemporaries, Object, 0)

namespace {

// Archiver's data and the reading both end with this call, so the answer has to stand on its own.
Ref<Object> roundTrip(const Object* o) {
  return Unarchiver::unarchiveObjectWithData(*Archiver::archivedDataWithRootObject(o));
}

// EXPECT is used because GoogleTest's ASSERT macros return without a value and so cannot stand in
// a function that returns one.
Ref<Unarchiver> reader(const Data& d) {
  auto u = make<Unarchiver>();
  EXPECT_NE(u->initForReadingWithData(d), nullptr);
  return u;
}

// The node takes references to child and peer, so a caller may pass a temporary's pointer as long
// as the temporary lasts through the call.
Ref<ArchiveTestNode> node(std::string name, Object* child = nullptr, Object* peer = nullptr) {
  auto n = make<ArchiveTestNode>();
  n->name = String::with(name);
  n->child = child;
  n->peer = peer;
  return n;
}

}  // namespace

TEST(Archive, ValueObjectsRoundTripWithTheirClasses) {
  struct Point {
    double x, y;
  };
  // Includes 0, which would end a C text, and 0x84 and 0x86, which mark a new item and an object's
  // end elsewhere in the stream. Inside data they must pass through as plain bytes.
  const unsigned char raw[] = {0, 1, 0xfe, 0xff, 0x84, 0x86};
  // Fixed and mutable kinds, empty contents and integers of several widths stand side by side.
  // One-byte integers reach down to -110, stored as 0x92; -111 would be 0x91, which is a tag, so
  // it needs a longer form.
  const Ref<Object> cases[] = {
      String::with("hello"),
      String::with(""),
      String::with("\xC3\xA9t\xC3\xA9 \xF0\x9D\x84\x9E"),
      String::mutableWith("mutable"),
      Number::withInt(0),
      Number::withInt(-111),  // just below the one-byte range
      Number::withInt(40000),
      Number::withChar(-128),
      Number::withBool(true),
      Number::withUnsignedInt(0xFFFFFFFFu),
      Number::withLongLong(-(std::int64_t{1} << 40)),
      Number::withUnsignedLongLong(~std::uint64_t{0}),
      Number::withFloat(0.1f),
      Number::withDouble(-2.5e300),
      Number::withSigned('s', -300),
      Value::of("{dd}", Point{1.5, -2}),
      Value::of("i", std::int32_t{-9}),
      Data::with(raw, sizeof raw),
      Data::with("", 0),
      Array::with({String::with("a"), Number::withInt(1), Array::with({})}),
      Array::with({String::with("m")}, true),
      Dictionary::with({{String::with("k"), Number::withDouble(2)}}),
      Dictionary::with({{Number::withInt(1), String::with("one")}}, true),
      Null::null(),
  };
  for (const auto& o : cases) {
    SCOPED_TRACE(o->className() + " " + o->description());
    Ref<Object> back = roundTrip(o.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(o.get()));
    // Checked apart from equality, so a mutable text that came back fixed would fail here even if
    // its contents matched.
    EXPECT_EQ(back->className(), o->className());
    // The type code is compared too, since an equal value could come back as a number of another
    // type.
    if (auto* n = as<Number>(o.get())) {
      EXPECT_EQ(as<Number>(back.get())->objCType(), n->objCType());
    }
  }
}

TEST(Archive, SetsRoundTrip) {
  auto s = Set::mutableSet();
  s->addObject(String::with("x"));
  s->addObject(Number::withInt(3));
  // The two members are compared through isEqual and not by position, as a set promises no order.
  Ref<Object> back = roundTrip(s.get());
  EXPECT_TRUE(back->isEqual(s.get()));
  EXPECT_EQ(back->className(), "NSMutableSet");
}

// The platform's own bytes: a text, and a dictionary from a text to a number
// (the number's class chain passes through NSValue, and its type is a C text
// that shares the string table with the type strings).
TEST(Archive, WritesAndReadsThePlatformsBytes) {
  // Read from left to right: a new type string "@", a new object, its new class NSString with
  // version 1, the superclass NSObject with version 0, 85 for no further superclass, then the text
  // under type "+", and 86 to close the object.
  const std::string text = std::string(MacHeader) +
                           "84 01 '@' 84 84 84 08 'NSString' 01 84 84 08 'NSObject' 00 85 "
                           "84 01 '+' 05 'hello' 86";
  EXPECT_EQ(hex(*Archiver::archivedDataWithRootObject(String::with("hello"))), hexOf(text));
  EXPECT_TRUE(
      Unarchiver::unarchiveObjectWithData(*streamData(text))->isEqual(String::with("hello")));

  // References count from 0x92, in separate tables for strings and for objects. The strings run
  // "@", "NSDictionary", "NSObject", "i", so 95 is "i"; the objects run the dictionary, its class,
  // NSObject's class, so 94 is the superclass NSObject. In "84 95 95 00" a new C text spelled "i"
  // is followed by the type "i" and the value 0.
  const std::string dict = std::string(MacHeader) +
                           "84 01 '@' 84 84 84 0c 'NSDictionary' 00 84 84 08 'NSObject' 00 85 "
                           "84 01 'i' 01 "
                           "92 84 84 84 08 'NSString' 01 94 84 01 '+' 03 'key' 86 "
                           "92 84 84 84 08 'NSNumber' 00 84 84 07 'NSValue' 00 94 "
                           "84 01 '*' 84 95 95 00 86 "
                           "86";
  auto d = Dictionary::with({{String::with("key"), Number::withInt(0)}});
  EXPECT_EQ(hex(*Archiver::archivedDataWithRootObject(d.get())), hexOf(dict));
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData(*streamData(dict))->isEqual(d.get()));
}

// In the number, 99 is string 7, "d": after "@", "NSArray", "NSObject", "i", "NSNumber", "NSValue"
// and "*". The bytes of 1.5 follow the tag 83 with the lowest first. The data writes its length 3
// as an "i" and then its bytes as one array of type "[3c]".
TEST(Archive, ArraysOfNumbersAndData) {
  // NSArray of one real that needs the real tag, then NSData of three bytes.
  const std::string arr = std::string(MacHeader) +
                          "84 01 '@' 84 84 84 07 'NSArray' 00 84 84 08 'NSObject' 00 85 "
                          "84 01 'i' 02 "
                          "92 84 84 84 08 'NSNumber' 00 84 84 07 'NSValue' 00 94 "
                          "84 01 '*' 84 84 01 'd' 99 83 00 00 00 00 00 00 f8 3f 86 "
                          "92 84 84 84 06 'NSData' 00 94 95 03 84 04 '[3c]' 01 02 03 86 "
                          "86";
  const unsigned char three[] = {1, 2, 3};
  auto a = Array::with({Number::withDouble(1.5), Data::with(three, 3)});
  EXPECT_EQ(hex(*Archiver::archivedDataWithRootObject(a.get())), hexOf(arr));
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData(*streamData(arr))->isEqual(a.get()));
}

TEST(Archive, SharedObjectsStaySharedAcrossSeveralRoots) {
  // One text is reached from both roots. Writing both with the same archiver puts them into one
  // stream with shared tables, and a single unarchiver must then read them in the same order.
  Ref<String> shared = String::mutableWith("shared");
  auto first = node("first", shared.get());
  auto second = Array::with({shared, shared});
  auto archiver = make<Archiver>();
  archiver->encodeRootObject(first.get());
  archiver->encodeRootObject(second.get());

  Ref<Unarchiver> u = reader(*archiver->archiverData());
  auto a = as<ArchiveTestNode>(u->decodeObject());
  auto b = as<Array>(u->decodeObject());
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(u->isAtEnd());
  // Pointers are compared, because two equal copies would also satisfy isEqual.
  EXPECT_EQ(a->child.get(), b->objectAtIndex(0));
  EXPECT_EQ(b->objectAtIndex(0), b->objectAtIndex(1));
  EXPECT_EQ(a->versionRead, 3);
  // Versions can still be asked for after reading. A class that the archive does not mention
  // answers NotFound rather than 0, which is a valid version.
  EXPECT_EQ(u->versionForClassName("ArchiveTestNode"), 3);
  EXPECT_EQ(u->versionForClassName("NSString"), 1);
  EXPECT_EQ(u->versionForClassName("Unknown"), static_cast<std::int64_t>(NotFound));
}

// Thousands of objects, each met twice and some only conditionally: every
// reference still names its own object once the archiver's tables have
// grown many times over.
TEST(Archive, ManySharedObjectsKeepTheirIdentities) {
  constexpr std::size_t n = 3000;
  std::vector<Ref<Object>> texts;
  std::vector<Ref<ArchiveTestNode>> nodes;
  for (std::size_t i = 0; i < n; ++i) {
    texts.push_back(String::mutableWith(std::to_string(i)));
    // Each node's peer is a text written earlier, or (for every fifth) one
    // that is never written unconditionally.
    const Ref<Object> peer = i % 5 == 4 ? Ref<Object>(node("outside").get()) : texts[i / 2];
    // Since i / 2 is at most i, a peer taken from the texts has been written by the time it is
    // met: node 10 points at text 5, the child of node 5. Node 0 has text 0 as both child and
    // peer, and writes the child first.
    nodes.push_back(node(std::to_string(i), texts[i].get(), peer.get()));
  }
  std::vector<Ref<Object>> items(nodes.begin(), nodes.end());
  // The texts follow the nodes in reverse, so text i sits at 2 * n - 1 - i: text 0 at 5999 and
  // text 2999 at 3000. The loop below uses this to find the object each reference must name.
  items.insert(items.end(), texts.rbegin(), texts.rend());

  auto back = as<Array>(roundTrip(make<Array>(std::move(items)).get()));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->count(), 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    auto* text = back->objectAtIndex(2 * n - 1 - i);
    auto* read = as<ArchiveTestNode>(back->objectAtIndex(i));
    ASSERT_TRUE(read && text);
    EXPECT_TRUE(text->isEqual(texts[i].get()));
    EXPECT_EQ(read->child.get(), text);
    // Nodes 4, 9, 14 and so on have a peer that was met conditionally and nowhere else, so it must
    // come back null.
    if (i % 5 == 4)
      EXPECT_FALSE(read->peer);
    else
      EXPECT_EQ(read->peer.get(), back->objectAtIndex(2 * n - 1 - i / 2));
  }
}

TEST(Archive, ConditionalObjectsAreWrittenOnlyWhenInTheGraph) {
  auto outsider = node("outsider");
  auto child = node("child");
  // The peer is encoded (conditionally) before the child is (unconditionally).
  auto inGraph = node("root", child.get(), child.get());
  // Both fields must name one object, so pointers are compared.
  auto back = as<ArchiveTestNode>(roundTrip(inGraph.get()));
  ASSERT_TRUE(back && back->child);
  EXPECT_EQ(back->peer.get(), back->child.get());

  auto outside = node("root", child.get(), outsider.get());
  // Nothing but the conditional reference leads to the outsider, so the peer is null while the
  // child, encoded unconditionally, is still there.
  back = as<ArchiveTestNode>(roundTrip(outside.get()));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->peer);
  EXPECT_TRUE(back->child);
}

TEST(Archive, ReplacementFromInitWithCoderIsUsedForEveryReference) {
  auto standIn = make<ArchiveTestStandIn>();
  // The second item is a mere reference to the first. It must lead to the text that initWithCoder
  // answered, not to the object that was created for reading.
  auto back = as<Array>(roundTrip(Array::with({standIn, standIn}).get()));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->objectAtIndex(0)->isEqual(String::with("stand-in 7")));
  EXPECT_EQ(back->objectAtIndex(0), back->objectAtIndex(1));
}

TEST(Archive, ClassNamesAreSubstitutedPerUnarchiver) {
  Ref<Data> d = Archiver::archivedDataWithRootObject(make<ArchiveTestStandIn>().get());
  Ref<Unarchiver> u = reader(*d);
  // The substitution belongs to this unarchiver. NSObject reads no data of its own, so the stored
  // integer is still waiting where the object's end is expected, and the read fails.
  u->decodeClassNameAsClassName("ArchiveTestStandIn", "NSObject");
  EXPECT_EQ(u->classNameDecodedForArchiveClassName("ArchiveTestStandIn"), "NSObject");
  // Read as a plain object, which leaves the stand-in's data unread.
  EXPECT_NE(archivetest::reasonOf([&] { u->decodeObject(); }).find("not read to its end"),
            std::string::npos);
  // Another unarchiver of the same data is not affected.
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData(*d)->isEqual(String::with("stand-in 7")));
}

TEST(Archive, ScalarsStructuresArraysAndTexts) {
  struct Chars {
    std::int8_t a, b, c;
  };
  // The fields must follow the type "{?=cd*@}" in order and kind. The double does not start right
  // after the one-byte field but at its own alignment, so adding up the sizes would place it
  // wrongly.
  struct Mixed {
    std::int8_t c;
    double d;
    CString text;
    Ref<Object> o;
  };
  auto a = make<Archiver>();
  const std::int32_t i = -70000;
  const char ch = 'x';
  const Ref<Object> s = String::with("o");
  // encodeValues takes the address of each value, encodeValue the value itself. The reading half
  // below repeats the same type strings in the same order.
  a->encodeValues("ic@", &i, &ch, &s);
  a->encodeValue("{ccc}", Chars{1, -2, 3});
  const Mixed m{-1, 0.25, CString("text"), s};
  a->encodeValue("{?=cd*@}", m);
  const std::int16_t shorts[3] = {-1, 300, 7};
  a->encodeArrayOfObjCType("s", 3, shorts);
  const CString none;
  // Three type codes that carry C texts are mixed here, and one text is null. It must come back as
  // no text, which differs from an empty one.
  a->encodeValues("**%:", &m.text, &none, &m.text, &m.text);
  const Class* cls = &String::staticClass();
  const bool yes = true;
  // This is 2^64 - 2, above the signed 64-bit range, so reading it as signed would not go
  // unnoticed.
  const std::uint64_t big = ~std::uint64_t{0} - 1;
  a->encodeValues("#BQ", &cls, &yes, &big);

  Ref<Unarchiver> u = reader(*a->archiverData());
  std::int32_t i2 = 0;
  char ch2 = 0;
  Ref<Object> s2;
  u->decodeValues("ic@", &i2, &ch2, &s2);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(ch2, 'x');
  EXPECT_TRUE(s2->isEqual(s.get()));
  const auto c = u->decodeValue<Chars>("{ccc}");
  // One sum covers all three fields: 100 - 20 + 3 is 83. If -2 were read as the unsigned 254, it
  // would be 2643.
  EXPECT_EQ(c.a * 100 + c.b * 10 + c.c, 100 - 20 + 3);
  const auto m2 = u->decodeValue<Mixed>("{?=cd*@}");
  EXPECT_EQ(m2.c, -1);
  EXPECT_EQ(m2.d, 0.25);
  EXPECT_EQ(m2.text, CString("text"));
  EXPECT_EQ(m2.o.get(), s2.get());  // the same object, referenced
  std::int16_t shorts2[3] = {};
  u->decodeArrayOfObjCType("s", 3, shorts2);
  // 300 does not fit into one byte, so it also shows that the elements were read with their full
  // width.
  EXPECT_EQ(shorts2[1], 300);
  CString t1, t2, t3, t4;
  u->decodeValues("**%:", &t1, &t2, &t3, &t4);
  EXPECT_EQ(t1, CString("text"));
  EXPECT_EQ(t2, std::nullopt);
  EXPECT_EQ(t3, CString("text"));
  EXPECT_EQ(t4, CString("text"));
  const Class* cls2 = nullptr;
  bool yes2 = false;
  std::uint64_t big2 = 0;
  u->decodeValues("#BQ", &cls2, &yes2, &big2);
  EXPECT_EQ(cls2, cls);
  EXPECT_TRUE(yes2);
  EXPECT_EQ(big2, big);
  EXPECT_TRUE(u->isAtEnd());
  EXPECT_EQ(u->systemVersion(), 1000u);
}

TEST(Archive, ReadsTheBigEndianNeXTSTEPForm) {
  // "iI" 256 and 70000, "d" 1.5, "f" read from the one-byte integer 3.
  const std::string s = std::string(NeXTHeader) +
                        "84 02 'iI' 81 01 00 82 00 01 11 70 "
                        "84 01 'd' 83 3f f8 00 00 00 00 00 00 "
                        "84 01 'f' 03";
  // The highest byte comes first here: "81 01 00" is 256, where the other order would give 1, and
  // "82 00 01 11 70" is 0x11170, or 70000.
  Ref<Unarchiver> u = reader(*streamData(s));
  EXPECT_EQ(u->systemVersion(), 1000u);
  std::int32_t a = 0;
  std::uint32_t b = 0;
  // One call reads both values, because the stream holds a single type string "iI" for the pair.
  u->decodeValues("iI", &a, &b);
  EXPECT_EQ(a, 256);
  EXPECT_EQ(b, 70000u);
  EXPECT_EQ(u->decodeValue<double>("d"), 1.5);
  EXPECT_EQ(u->decodeValue<float>("f"), 3.0f);
  EXPECT_TRUE(u->isAtEnd());
}

// Archives of the NeXTSTEP system of 1990 record system version 930.
TEST(Archive, AcceptsTheSystemVersionsOfBothSystems) {
  // The version is an ordinary integer of the stream, so its length and byte order vary: "81 03
  // a2" is 930 with the high byte first, "52" is 82 in one byte, and "81 e8 03" is 1000 with the
  // low byte first.
  const struct {
    const char* header;
    unsigned version;
  } cases[] = {
      {"04 0b 'typedstream' 81 03 a2", 930},
      {"04 0b 'typedstream' 52", 82},
      {"04 0b 'streamtyped' 81 e8 03", 1000},
  };
  for (const auto& c : cases) {
    // The appended 5 shows that reading goes on at the right place, although the headers are 16 or
    // 14 bytes long.
    Ref<Unarchiver> u = reader(*streamData(std::string(c.header) + " 84 01 'i' 05"));
    EXPECT_EQ(u->systemVersion(), c.version) << c.header;
    EXPECT_EQ(u->decodeValue<std::int32_t>("i"), 5);
  }
}

TEST(Archive, RefusesDataThatIsNotATypedStream) {
  auto u = make<Unarchiver>();
  // One wrong letter, no data at all, and a first byte of 3 instead of 4 are each answered with
  // null. The static call has no unarchiver to refuse with and raises instead.
  EXPECT_EQ(u->initForReadingWithData(*streamData("04 0b 'streamtypes' 81 e8 03")), nullptr);
  EXPECT_EQ(u->initForReadingWithData(*streamData("")), nullptr);
  EXPECT_EQ(u->initForReadingWithData(*streamData("03 0b 'streamtyped' 81 e8 03")), nullptr);
  EXPECT_THROW(Unarchiver::unarchiveObjectWithData(*streamData("00")), Exception);
}

// Damaged and hostile archives end in the platform's exception with a clear
// reason; none crashes or allocates what the data cannot hold.
TEST(Archive, HostileInputRaisesWithAReason) {
  const std::string h(MacHeader);
  // The end of a class chain: a new class NSObject with version 0 and no superclass. It completes
  // the fixtures that are meant to fail further on.
  const std::string nsobject = "84 84 08 'NSObject' 00 85 ";
  // The reason is a piece to look for in the message, not the whole text. Two fixtures announce a
  // huge length and then stop: "82 ff ff ff 7f" asks for 2147483647 items and "82 00 00 00 40" for
  // 1073741824 characters. "ff" is a count of -1, and "a0" names object 14, as 0xa0 - 0x92 is 14,
  // when the table is nowhere near that long.
  struct Case {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {h, "truncated"},
      {h + "84 01 '@' 84 84 84 08 'NSString' 01 " + nsobject + "84 01 '+' 05 'hel'", "truncated"},
      {h + "84 01 'i' 05", "type mismatch"},
      {h + "85", "without type"},
      {h + "84 01 '@' 84 84 84 07 'NSArray' 00 " + nsobject + "84 01 'i' 82 ff ff ff 7f",
       "truncated"},
      {h + "84 01 '@' 84 84 84 07 'NSArray' 00 " + nsobject + "84 01 'i' ff", "negative count"},
      {h + "84 01 '@' 84 84 84 08 'NSString' 01 " + nsobject + "84 01 '+' 82 00 00 00 40",
       "truncated"},
      {h + "84 01 '@' a0", "out of range"},
      {h + "93", "string reference"},
      // References whose index would overflow once the base is taken off.
      {h + "87 cc ff ff ff ff ff ff 7f", "out of range"},
      {h + "84 01 '@' 87 ff ff ff ff ff ff ff 7f", "out of range"},
      {h + "84 01 '@' 84 87 ff ff ff ff ff ff ff 7f", "out of range"},
      {h + "84 01 '@' 84 84 84 0c 'NoSuchClass1' 00 " + nsobject + "86", "class not loaded"},
      {h + "84 01 '@' 84 84 84 04 'Nope' 00 93", "cyclic class chain"},
      {h + "84 01 '@' 84 85", "without class"},
      {h + "84 01 '@' 84 " + nsobject + "00", "not read to its end"},
      {h + "84 01 '@' 84 84 84 07 'NSArray' 00 " + nsobject + "84 01 'i' 01 92 93", "another kind"},
      {h + "84 01 '@' 84 84 84 08 'NSString' 01 " + nsobject + "84 01 '+' 02 ff fe 86",
       "not UTF-8"},
      {h + "84 01 '@' 84 84 84 08 'NSNumber' 00 " + nsobject + "84 01 '*' 84 84 01 '@' 93", "type"},
      {h + "84 01 '@' 84 84 84 07 'NSValue' 00 " + nsobject + "84 01 '*' 84 84 08 '[99999c]'",
       "truncated"},
      {h + "84 01 '@' 84 84 84 07 'NSArray' 00 " + nsobject + "84 01 'i' 80", "unexpected tag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto data = streamData(c.bytes);
    const auto error = archivetest::errorOf([&] { Unarchiver::unarchiveObjectWithData(*data); });
    // Asserted, as the lines below look into the optional.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->name(), "NSArchiverArchiveInconsistency");
    EXPECT_NE(error->reason().find(c.reason), std::string::npos) << error->reason();
    // Every failure says where the read stopped, within the data.
    ASSERT_TRUE(error->offset());
    // The offset may equal the length: a read that finds nothing more stops exactly at the end, as
    // with the bare header.
    EXPECT_LE(*error->offset(), data->length());
    EXPECT_NE(error->reason().find("at byte offset " + std::to_string(*error->offset())),
              std::string::npos)
        << error->reason();
  }
  // The header takes 16 bytes: the first fault after it lies there, a type
  // mismatch just past the type string read.
  EXPECT_EQ(
      archivetest::errorOf([&] { Unarchiver::unarchiveObjectWithData(*streamData(h)); })->offset(),
      16u);
  // The type string "84 01 'i'" takes three bytes after the 16 of the header, so the mismatch lies
  // at 16 + 3 = 19, before the value 05.
  EXPECT_EQ(archivetest::errorOf([&] {
              Unarchiver::unarchiveObjectWithData(*streamData(h + "84 01 'i' 05"));
            })->offset(),
            19u);
}

TEST(Archive, DeeplyNestedObjectsAreRefused) {
  // Arrays inside arrays, far deeper than any real archive.
  std::string s(MacHeader);
  s += "84 01 '@' 84 84 84 07 'NSArray' 00 84 84 08 'NSObject' 00 85 84 01 'i' 01 ";
  // Each round opens one more array with one item: 92 is the type "@", 84 a new object, 93 the
  // class NSArray, 95 the type "i" and 01 the count. The arrays are not closed, so without a limit
  // on depth the reason would be truncated data.
  for (int i = 0; i < 1000; ++i) s += "92 84 93 95 01 ";
  const std::string reason =
      archivetest::reasonOf([&] { Unarchiver::unarchiveObjectWithData(*streamData(s)); });
  EXPECT_NE(reason.find("nested too deeply"), std::string::npos) << reason;
}

TEST(Archive, ArchiverAndUnarchiverAreFoundByTheirPlatformNames) {
  // The names are looked up in the class registry, and the addresses show that each leads to the
  // very class used here.
  EXPECT_EQ(Class::named("NSArchiver"), &Archiver::staticClass());
  EXPECT_EQ(Class::named("NSUnarchiver"), &Unarchiver::staticClass());
  // Each coder works in one direction, and a call in the other raises rather than doing nothing.
  EXPECT_THROW(make<Archiver>()->decodeObject(), Exception);
  EXPECT_THROW(make<Unarchiver>()->encodeObject(nullptr), Exception);
}

TEST(Archive, TemporariesEncodedOneAfterAnotherStayDistinct) {
  auto back = as<ArchiveTestTemporaries>(roundTrip(make<ArchiveTestTemporaries>().get()));
  ASSERT_TRUE(back);
  // A text mistaken for an earlier one would show up here as a repeated digit.
  EXPECT_EQ(back->read, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

// The platform's compact forms: a repeated C text is a reference to its
// first place, a whole-number real is the integer.
TEST(Archive, RepeatedCTextsAndWholeRealsAreWrittenShort) {
  // In "96 98 98 95 02", 96 is object 4, the class NSNumber. The first 98 is string 6, the type
  // "*"; the second is object 6, the C text "i". The same byte thus points into two tables,
  // depending on what is expected at that place.
  const std::string two = std::string(MacHeader) +
                          "84 01 '@' 84 84 84 07 'NSArray' 00 84 84 08 'NSObject' 00 85 "
                          "84 01 'i' 02 "
                          "92 84 84 84 08 'NSNumber' 00 84 84 07 'NSValue' 00 94 "
                          "84 01 '*' 84 95 95 01 86 "
                          "92 84 96 98 98 95 02 86 "  // the C text "i" is object 6
                          "86";
  auto a = Array::with({Number::withInt(1), Number::withInt(2)});
  EXPECT_EQ(hex(*Archiver::archivedDataWithRootObject(a.get())), hexOf(two));
  EXPECT_TRUE(Unarchiver::unarchiveObjectWithData(*streamData(two))->isEqual(a.get()));

  const struct {
    // 300 is 0x012c, written "2c 01" after the tag 81. Negative zero equals 0 but stays a real,
    // because an integer would lose its sign. 4294967296 is 2^32, one past the largest unsigned
    // 32-bit value.
    double value;
    const char* asDouble;
    const char* asFloat;
  } reals[] = {
      {2.0, "02", "02"},
      {-3.0, "fd", "fd"},
      {300.0, "81 2c 01", "81 2c 01"},
      {-0.0, "83 00 00 00 00 00 00 00 80", "83 00 00 00 80"},
      {0.5, "83 00 00 00 00 00 00 e0 3f", "83 00 00 00 3f"},
      // Beyond 32 bits a whole number stays a real.
      {4294967296.0, "83 00 00 00 00 00 00 f0 41", "83 00 00 80 4f"},
  };
  for (const auto& r : reals) {
    SCOPED_TRACE(r.asDouble);
    auto w = make<Archiver>();
    w->encodeValue("d", r.value);
    w->encodeValue("f", static_cast<float>(r.value));
    EXPECT_EQ(hex(*w->archiverData()), hexOf(std::string(MacHeader) + "84 01 'd' " + r.asDouble +
                                             " 84 01 'f' " + r.asFloat));
    Ref<Unarchiver> u = reader(*w->archiverData());
    const double back = u->decodeValue<double>("d");
    EXPECT_EQ(back, r.value);
    // The sign needs its own check, since -0.0 == 0.0 holds and the comparison above would accept
    // a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(r.value));
    EXPECT_EQ(u->decodeValue<float>("f"), static_cast<float>(r.value));
  }
}

// Unsigned values are read as public decoders of the format read them (a
// one-byte head as 0..255, the longer forms' bytes as unsigned), and
// written in the forms that reading gives back.
TEST(Archive, UnsignedValuesReadAsPublicDecodersReadThem) {
  const struct {
    char code;
    // 127 and 200, or 0x7f and 0xc8, lie outside the tags and take one byte. 130 is 0x82, itself a
    // tag, so it moves to the two-byte form "81 82 00". 65535 as "81 ff ff" would be -1 if it were
    // read as signed.
    std::uint64_t value;
    const char* bytes;
  } cases[] = {
      {'I', 127, "7f"},
      {'I', 130, "81 82 00"},  // 0x80..0x91 are tags
      {'I', 200, "c8"},
      {'I', 65535, "81 ff ff"},
      {'I', 0xffffffff, "82 ff ff ff ff"},
      {'S', 0xfffe, "81 fe ff"},
      {'Q', 0xffffffff, "82 ff ff ff ff"},
      {'Q', 0x8000000000000000, "87 00 00 00 00 00 00 00 80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string type(1, c.code);
    const std::string bytes = std::string(MacHeader) + "84 01 '" + type + "' " + c.bytes;
    auto w = make<Archiver>();
    // The cast gives the argument the width that the type code names, 16 bits for "S" and 32 for
    // "I"; "Q" takes the value as it stands.
    if (c.code == 'S') w->encodeValue("S", static_cast<std::uint16_t>(c.value));
    if (c.code == 'I') w->encodeValue("I", static_cast<std::uint32_t>(c.value));
    if (c.code == 'Q') w->encodeValue("Q", c.value);
    EXPECT_EQ(hex(*w->archiverData()), hexOf(bytes));
    // Reads the hand-written bytes rather than the archiver's output, so a mistake shared by
    // writer and reader cannot cancel itself out.
    Ref<Unarchiver> u = reader(*streamData(bytes));
    std::uint64_t back = 0;
    if (c.code == 'S') back = u->decodeValue<std::uint16_t>("S");
    if (c.code == 'I') back = u->decodeValue<std::uint32_t>("I");
    if (c.code == 'Q') back = u->decodeValue<std::uint64_t>("Q");
    EXPECT_EQ(back, c.value);
  }
}
