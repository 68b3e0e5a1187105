// The code of the test bundle CalcDrivers.ombrette: drivers defining
// doCalculate:, doCalculateWeight:, both or neither. Each notes what the
// framework sent it in its general-purpose dictionary under "calls"; a
// calculation with "closeDuring" set there closes the driver's document
// while it runs.
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/Foundation/Binding.h"

namespace {

class NotingDriver : public OmbretteDriver {
 public:
  // The list is made on the first call and fetched again after storing, so what is appended goes
  // to the array the dictionary holds. Its order is the order in which the framework made the
  // calls.
  void note(const char* call) {
    ns::Dictionary* storage = generalPurposeDictionary();
    auto* calls = ns::as<ns::Array>(storage->objectForKey("calls"));
    if (!calls) {
      storage->setObjectForKey(ns::Array::mutableArray().get(), "calls");
      calls = ns::as<ns::Array>(storage->objectForKey("calls"));
    }
    calls->addObject(ns::String::with(call));
  }
  // A run that goes through leaves two entries, the operation's name and then "returned". The
  // second is written after the close, so the driver must still be alive at that point although
  // its document was asked to close.
  void calculate(const char* call) {
    note(call);
    reportCalculationProgress(0.5);
    if (ns::Object* document = generalPurposeDictionary()->objectForKey("closeDuring"))
      document->perform("close");
    note("returned");
  }
  void doCalculate(ns::Object*) { calculate("doCalculate:"); }
  void doCalculateWeight(ns::Object*) { calculate("doCalculateWeight:"); }
};

// The macro gives a class its name for the framework but binds no operation. All four classes
// inherit both C++ methods, and what tells them apart is which selectors their registrations below
// bind.
#define CALC_DRIVER(Name, Plugin)                             \
  class Name : public NotingDriver {                          \
    NS_CLASS(Name)                                            \
   public:                                                    \
    static const char* classOmbretteName() { return Plugin; } \
  };

CALC_DRIVER(CalcDriver, "Calc")
CALC_DRIVER(CalcWeightDriver, "CalcWeight")
CALC_DRIVER(CalcBothDriver, "CalcBoth")
CALC_DRIVER(CalcNeitherDriver, "CalcNeither")

}  // namespace

NS_REGISTER_CLASS_WITH(CalcDriver, OmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<CalcDriver>(c);
  // The weight selector stays unbound here, though the C++ method exists in the base class.
  NS_OPERATION(c, "doCalculate:", &CalcDriver::doCalculate);
})
NS_REGISTER_CLASS_WITH(CalcWeightDriver, OmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<CalcWeightDriver>(c);
  NS_OPERATION(c, "doCalculateWeight:", &CalcWeightDriver::doCalculateWeight);
})
NS_REGISTER_CLASS_WITH(CalcBothDriver, OmbretteDriver, 0, [](ns::Class& c) {
  // With both selectors bound, the list under "calls" shows which one was chosen, and in what
  // order if both were sent.
  describeOmbrette<CalcBothDriver>(c);
  NS_OPERATION(c, "doCalculate:", &CalcBothDriver::doCalculate);
  NS_OPERATION(c, "doCalculateWeight:", &CalcBothDriver::doCalculateWeight);
})
NS_REGISTER_CLASS_WITH(CalcNeitherDriver, OmbretteDriver, 0,
                       [](ns::Class& c) { describeOmbrette<CalcNeitherDriver>(c); })
