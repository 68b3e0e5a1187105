#include "Ombrettes/ArcolOmbrette/ArcolData.h"

#include <cmath>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/KernelHeap.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

namespace arcol {

namespace {

using ns::Ref;

// A direct child first: the stored lists are large, and a search through
// every level would walk them for each name.
GenericPredicate* childNamed(const GenericPredicate* list, const char* name) {
  if (!list) return nullptr;
  const std::uint64_t n = list->count();
  for (std::uint64_t i = 0; i < n && i <= UINT32_MAX; ++i) {
    auto* child = ns::as<GenericPredicate>(list->getValueAt(std::uint32_t(i)));
    if (child && child->isPredicateOfNameString(name)) return child;
  }
  return list->getFirstPredicateOfNameString(name);
}

CompoundPredicate* listNamed(const GenericPredicate* list, const char* name) {
  return ns::as<CompoundPredicate>(childNamed(list, name));
}

Ref<GenericPredicate> made(GenericForm& form, const char* name) {
  Ref<GenericPredicate> p = form.makePredicate();
  p->setNameString(name);
  return p;
}

CompoundPredicate& listNamedIn(CompoundPredicate& data, CompoundPredicate& parent, const char* name,
                               const Forms& forms) {
  if (CompoundPredicate* found = listNamed(&data, name)) return *found;
  Ref<GenericPredicate> list = made(forms.list, name);
  parent.addValue(list.get());
  return *ns::as<CompoundPredicate>(list.get());
}

// The list at that position of parent, made (and put there) when missing or
// not a list.
CompoundPredicate& listAt(CompoundPredicate& parent, std::uint64_t index, const char* name,
                          const Forms& forms) {
  if (index < parent.count())
    if (auto* list = ns::as<CompoundPredicate>(parent.getValueAt(std::uint32_t(index))))
      return *list;
  Ref<GenericPredicate> list = made(forms.list, name);
  if (index < parent.count()) parent.values()->removeObjectAtIndex(index);
  parent.setValueAtTo(index, list.get());
  return *ns::as<CompoundPredicate>(list.get());
}

void truncate(CompoundPredicate& list, std::uint64_t length) {
  if (list.count() > length) list.values()->removeObjectsInRange(length, list.count() - length);
}

void writeValue(CompoundPredicate& parent, const char* name, double value, const Forms& forms) {
  valueNamed(parent, parent, name, forms).setDoubleValue(value);
}

bool finite(double v) { return std::isfinite(v); }

// Layer k as stored, or nothing (with the reason) when genPow could not
// have made it.
std::optional<std::string> readLayer(const CompoundPredicate& stored, int k, M2DMotifLayer& layer) {
  const std::uint64_t n = stored.count();
  layer.M2D_motif = kernel::allocateZeroed<M2DMotif>(n);
  layer.length = n;
  for (std::uint64_t j = 0; j < n; ++j) {
    auto* motif = ns::as<CompoundPredicate>(stored.getValueAt(std::uint32_t(j)));
    CompoundPredicate* points = listNamed(motif, "Melodic Point List");
    if (!points || points->count() != std::uint64_t(k))
      return ns::format("motif %llu has not %d points", (unsigned long long)j + 1, k);
    M2DMotif& m = layer.M2D_motif[j];
    m.M2D_comp = kernel::allocate<M2DPoint>(std::uint64_t(k));
    m.length = std::uint64_t(k);
    for (int i = 0; i < k; ++i) {
      auto* point = ns::as<GenericPredicate>(points->getValueAt(std::uint32_t(i)));
      GenericPredicate* E = childNamed(point, "Parameter 1");
      GenericPredicate* H = childNamed(point, "Parameter 2");
      if (!E || !H)
        return ns::format("point %d of motif %llu lacks a parameter", i + 1,
                          (unsigned long long)j + 1);
      m.M2D_comp[i] = {E->doubleValue(), H->doubleValue()};
      if (!finite(m.M2D_comp[i].E) || !finite(m.M2D_comp[i].H) ||
          (i > 0 && !(m.M2D_comp[i].E > m.M2D_comp[i - 1].E)))
        return ns::format("motif %llu has onsets that do not increase or values not finite",
                          (unsigned long long)j + 1);
    }
    const GenericPredicate* presence = childNamed(motif, "Motif's Presence");
    const GenericPredicate* content = childNamed(motif, "Motif's Content");
    m.presence = presence ? presence->doubleValue() : 0;
    m.content = content ? content->doubleValue() : 0;
    m.weight = m.presence * m.content;
    if (!finite(m.presence) || !finite(m.content) || !finite(m.weight))
      return ns::format("motif %llu has values not finite", (unsigned long long)j + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> motifSettingsError(int K, double span, M2DMotif points) {
  if (K < 0 || K > kMaxCardinality)
    return ns::format("The motif cardinality must lie between 0 and %d.", kMaxCardinality);
  if (!std::isfinite(span)) return std::string("The motif length must be a finite number.");
  std::vector<std::uint64_t> counts(std::size_t(K) + 1);
  M2D_motifCounts(K, span, points, counts.data());
  std::uint64_t stored = 0;
  for (int k = 1; k <= K; ++k) {
    const std::uint64_t per = storedPredicatesPerMotif(k);
    const std::uint64_t layer =
        counts[k] > kStoredPredicateLimit / per ? kStoredPredicateLimit + 1 : counts[k] * per;
    stored = layer > kStoredPredicateLimit - stored ? kStoredPredicateLimit + 1 : stored + layer;
    if (stored > kStoredPredicateLimit)
      return ns::format(
          "Layer %d would hold %llu motifs: the motif list is limited to %llu stored "
          "predicates (4 + 3k for a motif of k points).",
          k, (unsigned long long)counts[k], (unsigned long long)kStoredPredicateLimit);
  }
  return std::nullopt;
}

std::optional<std::string> neighbourhoodError(double epsilon) {
  if (std::isfinite(epsilon)) return std::nullopt;
  return std::string("The neighbourhood must be a finite number.");
}

M2DMotifOwner makePointList(CompoundPredicate* found) {
  std::vector<M2DPoint> points;
  if (found) {
    // j moves only past a kept predicate, so none after a dropped one is
    // skipped.
    for (std::uint64_t j = 0; j < found->count();) {
      Ref<ns::Object> held(found->getValueAt(std::uint32_t(j)));
      auto* note = ns::as<GenericPredicate>(held.get());
      if (note && note->hasPredicateOfNameString("E") && note->hasPredicateOfNameString("H")) {
        points.push_back({note->doubleValueOf("E"), note->doubleValueOf("H")});
        ++j;
      } else {
        found->removeValue(held.get());
      }
    }
  }
  M2DMotifOwner list;
  list->M2D_comp = kernel::allocate<M2DPoint>(points.size());
  list->length = points.size();
  std::copy(points.begin(), points.end(), list->M2D_comp);
  return list;
}

GenericPredicate& valueNamed(CompoundPredicate& data, CompoundPredicate& parent, const char* name,
                             const Forms& forms) {
  if (GenericPredicate* found = childNamed(&data, name)) return *found;
  Ref<GenericPredicate> value = made(forms.value, name);
  parent.addValue(value.get());
  return *value;
}

StoredMotifList readMotifList(const CompoundPredicate* data) {
  StoredMotifList stored;
  const CompoundPredicate* list = listNamed(data, "List of Melodic Motifs");
  const CompoundPredicate* layers = listNamed(list, "ML Layer");
  if (!layers || layers->count() == 0) return stored;
  M2DMotifList& ML = stored.list.get();
  const GenericPredicate* span = childNamed(list, "ML Span");
  const GenericPredicate* card = childNamed(list, "ML Card");
  if (span) stored.spanText = span->stringValue()->str();
  ML.span = span ? double(span->floatValue()) : 0;
  const double c = card ? card->doubleValue() : 0;
  const std::uint64_t n = std::min<std::uint64_t>(layers->count(), kMaxCardinality + 1);
  M2D_resizeMotifList(&ML, n);
  for (std::uint64_t k = 1; k < n; ++k) {
    auto* layer = ns::as<CompoundPredicate>(layers->getValueAt(std::uint32_t(k)));
    std::optional<std::string> fault =
        layer ? readLayer(*layer, int(k), ML.layer[k]) : std::string("it is not a list");
    if (!fault && !finite(ML.span) && ML.layer[k].length > 0) fault = "the span is not finite";
    if (fault) {
      ns::log::error(ns::format("Stored motif layer %llu and those above are dropped: %s",
                                (unsigned long long)k, fault->c_str()));
      M2D_resizeMotifList(&ML, k);
      break;
    }
  }
  const double top = double(ML.length - 1);
  ML.card = finite(c) && c > 0 ? std::int32_t(std::min(c, top)) : 0;
  if (finite(c) && c > top)
    ns::log::error(ns::format("Stored motif cardinality %g is beyond the layers: %d is kept", c,
                              int(ML.card)));
  return stored;
}

void writeMotifList(CompoundPredicate& data, CompoundPredicate& parent, const M2DMotifList& ML,
                    const Forms& forms) {
  CompoundPredicate& list = listNamedIn(data, parent, "List of Melodic Motifs", forms);
  CompoundPredicate& layers = listNamedIn(list, list, "ML Layer", forms);
  truncate(layers, ML.length);
  writeValue(list, "ML Span", ML.span, forms);
  writeValue(list, "ML Card", double(ML.card), forms);
  for (std::uint64_t k = 0; k < ML.length; ++k) {
    CompoundPredicate& layer = listAt(layers, k, "Motif Layer", forms);
    const M2DMotifLayer& motifs = ML.layer[k];
    for (std::uint64_t j = 0; j < motifs.length; ++j) {
      const M2DMotif& m = motifs.M2D_motif[j];
      CompoundPredicate& motif = listAt(layer, j, "Melodic Motif", forms);
      writeValue(motif, "Motif's Presence", m.presence, forms);
      writeValue(motif, "Motif's Content", m.content, forms);
      CompoundPredicate& points = listNamedIn(motif, motif, "Melodic Point List", forms);
      for (std::uint64_t i = 0; i < m.length; ++i) {
        CompoundPredicate& point = listAt(points, i, "Melodic Point", forms);
        writeValue(point, "Parameter 1", m.M2D_comp[i].E, forms);
        writeValue(point, "Parameter 2", m.M2D_comp[i].H, forms);
      }
      truncate(points, m.length);
    }
    truncate(layer, motifs.length);
  }
}

M2DWeightListOwner readWeightList(const CompoundPredicate* data) {
  const CompoundPredicate* stored = listNamed(data, "ArcolWeight List");
  const std::uint64_t n = stored ? stored->count() : 0;
  M2DWeightListOwner list;
  list->M2D_wP = kernel::allocate<M2DWeightPoint>(n);
  std::uint64_t dropped = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    auto* point = ns::as<GenericPredicate>(stored->getValueAt(std::uint32_t(i)));
    const GenericPredicate* E = childNamed(point, "Parameter 1");
    const GenericPredicate* H = childNamed(point, "Parameter 2");
    const GenericPredicate* w = childNamed(point, "ArcolWeight");
    const M2DWeightPoint p{E ? E->doubleValue() : NAN, H ? H->doubleValue() : NAN,
                           w ? w->doubleValue() : NAN};
    if (finite(p.E) && finite(p.H) && finite(p.weight))
      list->M2D_wP[list->length++] = p;
    else
      ++dropped;
  }
  if (dropped)
    ns::log::error(ns::format("%llu stored weight points without finite values are dropped",
                              (unsigned long long)dropped));
  return list;
}

void writeWeightList(CompoundPredicate& data, CompoundPredicate& parent, const M2DWeightList& list,
                     const Forms& forms) {
  CompoundPredicate& stored = listNamedIn(data, parent, "ArcolWeight List", forms);
  truncate(stored, list.length);
  for (std::uint64_t i = 0; i < list.length; ++i) {
    CompoundPredicate& point = listAt(stored, i, "ArcolWeight Point", forms);
    writeValue(point, "Parameter 1", list.M2D_wP[i].E, forms);
    writeValue(point, "Parameter 2", list.M2D_wP[i].H, forms);
    writeValue(point, "ArcolWeight", list.M2D_wP[i].weight, forms);
  }
}

}  // namespace arcol
