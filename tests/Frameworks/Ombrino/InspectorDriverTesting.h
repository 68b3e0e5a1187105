#pragma once
// What the inspector tests share: a driver made by its layout, as the
// coordinator makes one, and patients shown in it as a person selects them.
// Widgets the driver drops are deleted after each test.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Frameworks/Ombrino/GlobalInspectorHolder.h"
#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"

inline ns::Ref<ObjectInspectorDriver> newInspectorDriver() {
  auto holder = ns::make<GlobalInspectorHolder>();
  loadLayoutFromBundle("InspectorDriver.nib", ns::Bundle::mainBundle(), holder);
  return ns::as<ObjectInspectorDriver>(ns::Ref<ns::Object>(holder->globalInspector()));
}

class InspectorDriverTest : public ::testing::Test {
 protected:
  // A fixture that extends this returns when HasFatalFailure() says the
  // layout gave no driver.
  void SetUp() override {
    driver_ = newInspectorDriver();
    ASSERT_TRUE(driver_);
  }
  void TearDown() override {
    driver_ = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Selects the patient and answers the inspector shown for it, as T.
  template <class T>
  T* show(ns::Object* patient) {
    driver_->setSelectedObject(patient);
    auto* inspector = ns::as<T>(driver_->objectInspector());
    EXPECT_NE(inspector, nullptr);
    return inspector;
  }

  ns::Ref<ObjectInspectorDriver> driver_;
};
