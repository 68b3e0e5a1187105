#pragma once
// The facets, face counts and reduced Betti numbers of one complex, fixed at
// creation. Its description is that of a dictionary with the keys "facets",
// "faces" and "homologies".

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Object.h"

class HomologyInfo : public ns::Object {
  NS_CLASS(HomologyInfo)
 public:
  HomologyInfo() = default;
  static ns::Ref<HomologyInfo> infoWithFacetsFacesHomologies(ns::Array* facets, ns::Array* faces,
                                                             ns::Array* homologies);
  HomologyInfo* initWithFacetsFacesHomologies(ns::Array* facets, ns::Array* faces,
                                              ns::Array* homologies);

  ns::Array* facets() const { return facets_.get(); }
  ns::Array* faces() const { return faces_.get(); }
  ns::Array* homologies() const { return homologies_.get(); }
  std::string description() const override;

 private:
  ns::Ref<ns::Array> facets_;
  ns::Ref<ns::Array> faces_;
  ns::Ref<ns::Array> homologies_;
};
