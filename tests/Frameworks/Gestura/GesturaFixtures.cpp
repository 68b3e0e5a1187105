#include "tests/Frameworks/Gestura/GesturaFixtures.h"

NS_REGISTER_CLASS(StandInDialog, ns::Object, 0)
NS_REGISTER_CLASS_WITH(DialogOperator, PerformanceOperator, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "applicatorClass", &DialogOperator::applicatorClass);
})
NS_REGISTER_CLASS_WITH(DialogSplitter, GenericSplitter, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "applicatorClass", &DialogSplitter::applicatorClass);
})
NS_REGISTER_CLASS(FieldMother, LocalGestura, 0)
NS_REGISTER_CLASS_FULL(LayoutWriter, "LayoutWriter", ns::Object, 0, nullptr, NS_NO_SETUP)
