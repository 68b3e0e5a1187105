/*
 * Compares frames of the first melody with frames of the second and stores the tone groups that
 * match at a different time scale. The melody hooks inherited from TovanAnalyse keep the input
 * current: before a change they drop arrays and results, after it they load tones, onsets and
 * pitches again. calculateStreck gathers matching inner tones in two buffers, one for kept and one
 * for negated pitch distances. fillBoxWithRSUVJsKs turns a filled buffer into a MotivRelation,
 * files it by operation and counts its factor in the spectrum.
 */
#include "Figurel/StreckungsSuche.h"

#include "Figurel/Coordinates.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Number.h"

using figurel::Int128;
using ns::Ref;

NS_REGISTER_CLASS_WITH(StreckungsSuche, TovanAnalyse, 0, [](ns::Class& c) {
  NS_OPERATION(c, "calculateStreck:", &StreckungsSuche::calculateStreck);
  NS_OPERATION(c, "streckMotive", &StreckungsSuche::streckMotive);
  NS_OPERATION(c, "spectrum", &StreckungsSuche::spectrum);
  NS_OPERATION(c, "validOps", &StreckungsSuche::validOps);
})

void StreckungsSuche::newStreckMotive() {
  streckMotive_ = ns::Array::mutableArray(4);
  for (int l = 0; l < 4; ++l) streckMotive_->addObject(ns::Array::mutableArray().get());
  spectrum_ = ns::make<ns::CountedSet>();
  stillValidOps_ = 0;
}

void StreckungsSuche::dropArrays() {
  tones1_ = nullptr;
  tones2_ = nullptr;
  l1_ = l2_ = 0;
  e1_.clear();
  h1_.clear();
  e2_.clear();
  h2_.clear();
}

// Under sameMelodie the second arrays alias the first, so a change of either
// melody drops both sides.
void StreckungsSuche::willChangeOriginalMelodie() {
  dropArrays();
  newStreckMotive();
}

void StreckungsSuche::willChangeCompareMelodie() {
  dropArrays();
  newStreckMotive();
}

void StreckungsSuche::setFromMelodie1Melodie2(const Melodie* first, const Melodie* second) {
  dropArrays();
  auto load = [](const Melodie* m, ns::Ref<ns::Array>& tones, std::int32_t& length,
                 std::vector<std::int64_t>& e, std::vector<std::int64_t>& h) {
    // Tones, e and h share one index; a null melody gives an empty array and length 0, so no frame
    // is formed.
    tones = m && m->tones() ? ns::make<ns::Array>(m->tones()->items()) : ns::make<ns::Array>();
    length = static_cast<std::int32_t>(m ? m->count() : 0);
    for (std::int32_t i = 0; i < length; ++i) {
      e.push_back(m->tonAt(i)->e());
      h.push_back(m->tonAt(i)->h());
    }
  };
  load(first, tones1_, l1_, e1_, h1_);
  if (first == second) {
    tones2_ = tones1_;
    l2_ = l1_;
  } else {
    load(second, tones2_, l2_, e2_, h2_);
  }
}

void StreckungsSuche::setEHFromStoredMelodies() {
  setFromMelodie1Melodie2(originalMelodie(), sameMelodie() ? originalMelodie() : compareMelodie());
}

void StreckungsSuche::calculateStreck(std::int32_t request) {
  if (stillValidOps_ != 0 || (request & 1) == 0) return;
  const bool same = sameMelodie();
  const std::int64_t* e1 = e1_.data();
  const std::int64_t* h1 = h1_.data();
  const bool aliased = tones2_ == tones1_;
  const std::int64_t* e2 = aliased ? e1 : e2_.data();
  const std::int64_t* h2 = aliased ? h1 : h2_.data();
  const std::int64_t l1 = l1_, l2 = l2_;
  const auto diff = figurel::wrappingDifference;

  std::vector<std::int64_t> J[2], K[2];
  // With s at least r + 2 a frame has an inner tone; the signed bounds let melodies under three
  // tones skip the loops.
  for (std::int64_t r = 0; r < l1 - 2; ++r)
    for (std::int64_t s = r + 2; s < l1; ++s) {
      const std::int64_t span1 = diff(e1[s], e1[r]);
      const std::int64_t dh1 = diff(h1[s], h1[r]);
      // Within one melody a pair of frames is taken once: for r = 0, s = 2 and u = 0, v starts at
      // 3, and the reverse pair (0, 3), (0, 2) is never formed.
      for (std::int64_t u = same ? r : 0; u < l2 - 2; ++u)
        for (std::int64_t v = same && u == r ? s + 1 : u + 2; v < l2; ++v) {
          const std::int64_t span2 = diff(e2[v], e2[u]);
          if (span2 == span1 || diff(h2[v], h2[u]) != dh1) continue;
          // Both frames have the same boundary distance here, so equal pitches in this one mean
          // equal pitches in the other, and 0 is unchanged by negation.
          const bool inversions = h2[v] == h2[u];
          std::int64_t m = u + 1;
          for (std::int64_t x = r + 1; x < s && m < v; ++x) {
            // Cross products replace a division: with spans 4 and 8, an inner tone at distance 1
            // gives 1 * 8 and meets the tone at distance 2, 2 * 4. Since m only moves forward,
            // onsets must not decrease.
            const Int128 target = Int128{diff(e1[x], e1[r])} * span2;
            while (m < v && Int128{diff(e2[m], e2[u])} * span1 < target) ++m;
            // Inner tones pair with inner tones only.
            if (m == v || Int128{diff(e2[m], e2[u])} * span1 != target) continue;
            const std::int64_t dx = diff(h1[x], h1[r]);
            const std::int64_t dm = diff(h2[m], h2[u]);
            if (dm == dx) {
              J[0].push_back(x);
              K[0].push_back(m);
            }
            // Not an else: at dx = 0 the pair belongs to both operations.
            if (inversions && dm == figurel::wrappingNegation(dx)) {
              J[1].push_back(x);
              K[1].push_back(m);
            }
            // Matching onsets use up this m whatever the pitches, so no tone of the second frame
            // is paired twice.
            ++m;
          }
          for (int l = 0; l < 2; ++l) {
            if (J[l].empty()) continue;
            auto js = ns::Array::mutableArray(J[l].size());
            auto ks = ns::Array::mutableArray(K[l].size());
            for (std::int64_t x : J[l]) js->addObject(tones1_->objectAtIndex(x));
            for (std::int64_t y : K[l]) ks->addObject(tones2_->objectAtIndex(y));
            fillBoxWithRSUVJsKs(l, static_cast<std::int32_t>(r), static_cast<std::int32_t>(s),
                                static_cast<std::int32_t>(u), static_cast<std::int32_t>(v), *js,
                                *ks);
            // Emptied for the next frame pair, which would otherwise inherit these tones.
            J[l].clear();
            K[l].clear();
          }
        }
    }
  stillValidOps_ = 1;
}

void StreckungsSuche::fillBoxWithRSUVJsKs(std::int32_t l, std::int32_t r, std::int32_t s,
                                          std::int32_t u, std::int32_t v, const ns::Array& js,
                                          const ns::Array& ks) {
  if (js.count() == 0) return;
  NS_PARAMETER_ASSERT(l >= 0 && l < 4 && r >= 0 && s < l1_ && u >= 0 && v < l2_);
  // urbild and bild are built in the same order, so tones at equal positions correspond.
  auto urbild = ns::Array::mutableArray(js.count() + 2);
  urbild->addObject(tones1_->objectAtIndex(r));
  urbild->addObjectsFromArray(js);
  urbild->addObject(tones1_->objectAtIndex(s));
  auto bild = ns::Array::mutableArray(ks.count() + 2);
  bild->addObject(tones2_->objectAtIndex(u));
  bild->addObjectsFromArray(ks);
  bild->addObject(tones2_->objectAtIndex(v));
  auto relation = MotivRelation::motivRelationWithUrbildBildTransformation(
      Melodie::melodieWithTones(urbild.get()), Melodie::melodieWithTones(bild.get()), l + 4);
  static_cast<ns::Array*>(streckMotive_->objectAtIndex(l))->addObject(relation.get());
  spectrum_->addObject(ns::Number::withDouble(relation->augmentationFactor()).get());
}
