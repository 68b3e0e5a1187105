#include "tests/Frameworks/Ombrette/ScoreStandIns.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(LocalGestura, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "daughterCount", &LocalGestura::daughterCount);
  NS_OPERATION(c, "daughterAt:", &LocalGestura::daughterAt);
  NS_OPERATION(c, "nameString", &LocalGestura::nameString);
})
NS_REGISTER_CLASS_WITH(PerformanceOperator, LocalGestura, 0, [](ns::Class& c) {
  // LocalGestura is named as the superclass in step with the C++ inheritance, so just the
  // additional operation is bound here.
  NS_OPERATION(c, "weightWatcher", &PerformanceOperator::weightWatcher);
})
NS_REGISTER_CLASS_WITH(StandInInspector, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setSelectedObject:", &StandInInspector::setSelectedObject);
})
NS_REGISTER_CLASS_WITH(StandInCoordinator, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "globalInspector", &StandInCoordinator::globalInspector);
})
NS_REGISTER_CLASS_WITH(StandInOwner, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "distributor", &StandInOwner::distributor);
  NS_OPERATION(c, "setLGEdited:", &StandInOwner::setLGEdited);
  NS_OPERATION(c, "answer", &StandInOwner::answer);
  NS_OPERATION(c, "setObjectInspector:", &StandInOwner::setObjectInspector);
  NS_OPERATION(c, "setWeightWatcherInspector:", &StandInOwner::setWeightWatcherInspector);
  NS_OPERATION(c, "setWeightListManager:", &StandInOwner::setWeightListManager);
})
