/*
 * Holds references to three arrays describing one complex and renders them as text through a
 * temporary dictionary. The factory creates an empty object, then passes the arrays to the init
 * method, which stores them as given, null included.
 */
#include "Figurel/HomologyInfo.h"

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Null.h"

NS_REGISTER_CLASS(HomologyInfo, ns::Object, 0)

ns::Ref<HomologyInfo> HomologyInfo::infoWithFacetsFacesHomologies(ns::Array* facets,
                                                                  ns::Array* faces,
                                                                  ns::Array* homologies) {
  auto info = ns::make<HomologyInfo>();
  info->initWithFacetsFacesHomologies(facets, faces, homologies);
  return info;
}

HomologyInfo* HomologyInfo::initWithFacetsFacesHomologies(ns::Array* facets, ns::Array* faces,
                                                          ns::Array* homologies) {
  facets_ = facets;
  faces_ = faces;
  homologies_ = homologies;
  return this;
}

std::string HomologyInfo::description() const {
  auto entries = ns::Dictionary::mutableDictionary();
  // A null array is entered as ns::Null, so all three keys are present whichever arrays were
  // given.
  auto put = [&](ns::Array* value, const char* key) {
    entries->setObjectForKey(value ? static_cast<ns::Object*>(value) : ns::Null::null(), key);
  };
  put(facets_, "facets");
  put(faces_, "faces");
  put(homologies_, "homologies");
  return entries->description();
}
