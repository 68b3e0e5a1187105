// The console and the key-value browser, offscreen.
#include <gtest/gtest.h>

#include <QColumnView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "Platform/ScriptingViews/KVBrowser.h"
#include "Platform/ScriptingViews/KVBrowserModel.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"

using namespace ns;
using namespace ns::script;

namespace {

TEST(ScriptConsole, RunsLinesAndRecallsThem) {
  auto view = make<ScriptInterpreterView>();
  view->widget()->show();
  EXPECT_EQ(view->perform("interpreter").get(), view->interpreter());
  QTest::keyClicks(view->input(), "return 6 * 7");
  QTest::keyClick(view->input(), Qt::Key_Return);
  view->runLine("print('a', 1)");
  view->runLine("error('boom')");
  const std::string out = view->outputText();
  EXPECT_NE(out.find("> return 6 * 7\n42\n"), std::string::npos) << out;
  EXPECT_NE(out.find("a\t1\n"), std::string::npos);
  EXPECT_NE(out.find("script:1: boom"), std::string::npos);
  EXPECT_NE(out.find("stack traceback"), std::string::npos);
  for (const char* expected : {"error('boom')", "print('a', 1)", "return 6 * 7", "return 6 * 7"}) {
    QTest::keyClick(view->input(), Qt::Key_Up);
    EXPECT_EQ(view->input()->text().toStdString(), expected);
  }
  QTest::keyClick(view->input(), Qt::Key_Down);
  EXPECT_EQ(view->input()->text().toStdString(), "print('a', 1)");
}

TEST(ScriptConsole, StopKeysEndARunawayScript) {
  for (auto [key, modifiers] : {std::pair{Qt::Key_Period, Qt::ControlModifier},
                                std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
    auto view = make<ScriptInterpreterView>();
    view->widget()->show();
    const QString text = key == Qt::Key_Period ? "." : QString(QChar(27));
    QCoreApplication::postEvent(view->input(),
                                new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    view->runLine("while true do end");
    EXPECT_NE(view->outputText().find("script:1: interrupted"), std::string::npos)
        << view->outputText();
  }
}

// A node answering the browsing operations by name: "name" (a text it lets
// be written), "fixed" (a number it does not) and "next" (a node, so chains
// and cycles can be built).
class BrowsedNode : public Object {
  NS_CLASS(BrowsedNode)
 public:
  Ref<Object> name = String::with("x");
  Weak<Object> next;

  static std::string key(Args a) { return a.empty() || !a[0] ? "" : a[0]->description(); }
};

}  // namespace

NS_REGISTER_CLASS_WITH(BrowsedNode, Object, 0, [](Class& c) {
  c.addOperation("kvbKeysWithFilterBits:", [](Object&, Args) -> Ref<Object> {
    return Array::with({String::with("name"), String::with("fixed"), String::with("next")});
  });
  c.addOperation("kvbIsValidKey:", [](Object&, Args a) -> Ref<Object> {
    return Number::withBool(BrowsedNode::key(a) != "");
  });
  c.addOperation("kvbAllowsToGetValueForKey:", [](Object&, Args) -> Ref<Object> {
    return Number::withBool(true);
  });
  c.addOperation("kvbValueForKey:", [](Object& self, Args a) -> Ref<Object> {
    auto& n = static_cast<BrowsedNode&>(self);
    const std::string k = BrowsedNode::key(a);
    if (k == "name") return n.name;
    if (k == "fixed") return Number::withInt(7);
    return Ref<Object>(n.next.get());
  });
  c.addOperation("kvbAllowsToTakeValueForKey:", [](Object&, Args a) -> Ref<Object> {
    return Number::withBool(BrowsedNode::key(a) == "name");
  });
  c.addOperation("kvbAllowsToTakeValue:forKey:", [](Object&, Args a) -> Ref<Object> {
    return Number::withBool(a.size() == 2 && a[0] && a[1]->description() == "name");
  });
  c.addOperation("kvbTakeValue:forKey:", [](Object& self, Args a) -> Ref<Object> {
    static_cast<BrowsedNode&>(self).name = a[0];
    return nullptr;
  });
})

namespace {

TEST(KeyValueBrowser, BrowsesLazilyAndWritesWhereAllowed) {
  auto root = make<BrowsedNode>();
  root->next = root.get();  // a cycle
  Ref<KVBrowser> browser = KVBrowser::kvBrowserWithRootObjectInterpreter(root.get(), nullptr);
  ASSERT_TRUE(browser->window());
  KVBrowserModel& model = *browser->model();
  ASSERT_EQ(model.rowCount(), 3);
  const QModelIndex name = model.index(0, 0), fixed = model.index(1, 0), next = model.index(2, 0);
  EXPECT_EQ(model.data(name, Qt::DisplayRole).toString().toStdString(), "name = x");
  EXPECT_EQ(model.data(fixed, Qt::DisplayRole).toString().toStdString(), "fixed = 7");
  EXPECT_EQ(model.data(next, Qt::DisplayRole).toString().toStdString(), "next (BrowsedNode)");
  // The cycle opens as deep as one asks.
  QModelIndex deep = next;
  for (int i = 0; i < 5; ++i) deep = model.index(2, 0, deep);
  EXPECT_EQ(model.valueAt(deep), root.get());
  // A number typed in the C locale is written where the owner allows it.
  ASSERT_TRUE(model.flags(name) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(name, "3.5", Qt::EditRole));
  auto* number = as<Number>(root->name.get());
  ASSERT_TRUE(number);
  EXPECT_EQ(number->doubleValue(), 3.5);
  EXPECT_TRUE(model.setData(name, "3.5 beats", Qt::EditRole));
  EXPECT_EQ(root->name->className(), "NSString");
  EXPECT_FALSE(model.flags(fixed) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(fixed, "9", Qt::EditRole));
  browser->window()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(KeyValueBrowser, ScriptsOpenOneByName) {
  auto view = make<ScriptInterpreterView>();
  auto d = Dictionary::mutableDictionary();
  view->interpreter()->setObjectForIdentifier(d.get(), "d");
  view->runLine("b = browse(d)");
  Ref<Object> b = view->interpreter()->execute("return b");
  auto* browser = as<KVBrowser>(b.get());
  ASSERT_TRUE(browser) << view->outputText();
  EXPECT_EQ(browser->interpreter(), view->interpreter());
  browser->window()->close();
  view->interpreter()->execute("b = nil");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
