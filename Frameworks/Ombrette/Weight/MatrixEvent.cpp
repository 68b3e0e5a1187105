/*
 * Implements a one-column matrix with a value, whose rows are the coordinates of the dimensions
 * switched on in the bit mask mySpace. Coordinates live either as plain doubles in kept_, while
 * deferredValues() holds, or as entry matrices of the base class. Changing the space inserts or
 * removes rows along with the bits, and projection and injection do this on a clone. Shifts,
 * scalings and transforms compute a new matrix first and then take over its result. Ordering
 * between events goes by space and then coordinates, while equality also compares the value and
 * the satellites.
 */
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"

#include <algorithm>
#include <compare>
#include <iterator>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(MatrixEvent, MathMatrix, 0, [](ns::Class& c) {
  c.addProtocol("SpaceProtocol");
  NS_OPERATION(c, "initWithSpace:andValue:", &MatrixEvent::initWithSpaceAndValue);
  NS_OPERATION(c, "space", &MatrixEvent::space);
  NS_OPERATION(c, "doubleValueAtIndex:", &MatrixEvent::doubleValueAtIndex);
  NS_OPERATION(c, "setDoubleValue:atIndex:", &MatrixEvent::setDoubleValueAtIndex);
  NS_OPERATION(c, "satellites", &MatrixEvent::satellites);
})

MatrixEvent::MatrixEvent() {
  myValue = 0;
  // Hands the base this object's own array for its entries. A copy has to repeat the call with its
  // own array, as assignCopyOf does.
  deferEntriesTo(kept_);
}

MatrixEvent* MatrixEvent::initWithSpace(std::uint8_t space) { return setSpaceTo(space); }

MatrixEvent* MatrixEvent::initWithSpaceAndValue(std::uint8_t space, double x) {
  initWithSpace(space);
  // x goes to the coordinates only; the event's own value is not touched.
  for (std::uint32_t k = 0; k < coordinateCount(); ++k) setCoordinate(k, x);
  return this;
}

MatrixEvent* MatrixEvent::initFromPointerWithSpace(const double* values, std::uint8_t space) {
  initWithSpace(space);
  if (!values) return this;
  // values must hold at least as many doubles as are read here, one for each dimension of the
  // space. Null leaves the coordinates as they are.
  const auto n = static_cast<std::uint32_t>(dimension());
  for (std::uint32_t k = 0; k < n && k < coordinateCount(); ++k) setCoordinate(k, values[k]);
  return this;
}

Ref<MatrixEvent> MatrixEvent::newFromPointerWithSpace(const double* values, std::uint8_t space) {
  auto e = ns::make<MatrixEvent>();
  e->initFromPointerWithSpace(values, space);
  return e;
}

MathMatrix* MatrixEvent::initRowsColsAndValueWithCoefficients(std::int32_t, std::int32_t, double x,
                                                              bool) {
  // Only the value is taken. The size arguments are ignored, because the rows of an event follow
  // from its space.
  myValue = x;
  return this;
}

// ---- space

MatrixEvent* MatrixEvent::setSpaceAtTo(std::int64_t index, bool flag) {
  if (index < 0 || index >= IndexCount) return this;
  const auto bit = static_cast<std::uint8_t>(1u << index);
  const bool on = (mySpace & bit) != 0;
  // Kept coordinates of a transposed event take the matrix's own way.
  const bool kept = deferredValues() && !myTransposed;
  if (flag && !on) {
    // With an empty space no row is inserted: the one row an event keeps becomes the coordinate of
    // the first dimension switched on.
    if (mySpace != 0 && kept) {
      insertKeptCoordinate(static_cast<std::uint32_t>(dimensionAtIndex(index)));
    } else if (mySpace != 0) {
      auto row = ns::make<MathMatrix>();
      row->initRowsColsAndValueWithCoefficients(1, 1, 0.0, true);
      // Matrix rows count from 1 and kept positions from 0, hence the + 1 here and the - 1 when a
      // kept coordinate is removed.
      MathMatrix::insertRowAt(row.get(), dimensionAtIndex(index) + 1);
    }
    mySpace |= bit;
  } else if (!flag && on) {
    if (kept)
      removeKeptCoordinate(static_cast<std::uint32_t>(dimensionOfIndex(index) - 1));
    else
      MathMatrix::removeRowAt(dimensionOfIndex(index));
    // The bit goes last, since the row's number is looked up while its dimension is still on.
    mySpace &= static_cast<std::uint8_t>(~bit);
  }
  return this;
}

void MatrixEvent::insertKeptCoordinate(std::uint32_t position) {
  // As insertRowAt: at most one past the last row, and never beyond room.
  if (position > myRows || myRows >= IndexCount) return;
  // The ranges overlap, so the move runs from the back. Position 1 in (4, 7) gives (4, 0, 7).
  std::copy_backward(kept_ + position, kept_ + myRows, kept_ + myRows + 1);
  kept_[position] = 0.0;
  ++myRows;
}

void MatrixEvent::removeKeptCoordinate(std::uint32_t position) {
  // As removeRowAt: an event keeps one row.
  if (position >= myRows || myRows < 2) return;
  // Here the values move left, so a forward copy is right: position 1 out of (4, 0, 7) gives (4,
  // 7).
  std::copy(kept_ + position + 1, kept_ + myRows, kept_ + position);
  --myRows;
}

MatrixEvent* MatrixEvent::setSpaceTo(std::uint8_t space) {
  // Space 0 is ignored, so this cannot empty a space.
  if (space == 0 || space == mySpace) return this;
  // Each step works on the space the one before it left. From mask 1 with the kept coordinate 4 to
  // mask 2, index 0 goes off but its row stays, and index 1 then takes over that row with its 4.
  for (std::int64_t i = 0; i < IndexCount; ++i) setSpaceAtTo(i, (space >> i & 1u) != 0);
  return this;
}

// ---- coordinates

double MatrixEvent::doubleValueAtIndex(std::int32_t index) const {
  // Dimensions are numbered from 1, and a number below 1 means the index is not in the space:
  // reading then gives 0 and setting does nothing.
  const std::int32_t n = dimensionOfIndex(index);
  return n < 1 ? 0 : coordinate(static_cast<std::uint32_t>(n - 1));
}

void MatrixEvent::setDoubleValueAtIndex(double v, std::int32_t index) {
  const std::int32_t n = dimensionOfIndex(index);
  if (n >= 1) setCoordinate(static_cast<std::uint32_t>(n - 1), v);
}

void MatrixEvent::setCoordinate(std::uint32_t k, double v) {
  if (deferredValues()) {
    if (k < coordinateCount()) kept_[k] = v;
  } else if (MathMatrix* e = storedAt(k)) {
    e->setDoubleValue(v);
  }
}

std::vector<double> MatrixEvent::makePointer() const {
  std::vector<double> out;
  const auto n = static_cast<std::uint32_t>(dimension());
  out.reserve(n);
  for (std::uint32_t k = 0; k < n; ++k) out.push_back(coordinate(k));
  return out;
}

// ---- geometry

void MatrixEvent::shiftBy(const ns::Object* o) {
  const auto* e = ns::as<MatrixEvent>(o);
  // Coordinates are added row by row, which has a meaning only within the same space; otherwise
  // the event stays as it is.
  if (!e || e->mySpace != mySpace) return;
  Ref<MathMatrix> sum = e->sumWith(this);
  // Taken over as plain values, so that repeated shifts keep no chains of operands.
  if (sum->isCalculated()) setToMatrix(sum->emancipate().get());
}

void MatrixEvent::scaleBy(float factor) {
  Ref<MathMatrix> scaled = scaleWith(factor);
  // A result that was not calculated is dropped, and the event keeps its old coordinates.
  if (scaled->isCalculated()) setToMatrix(scaled->emancipate().get());
}

void MatrixEvent::transformBy(const ns::Object* o) {
  const auto* m = ns::as<MathMatrix>(o);
  if (!m) return;
  // The event is the right factor, as a column must be for m to act on its coordinates.
  Ref<MathMatrix> product = m->productWith(this);
  if (product->isCalculated()) setToMatrix(product->emancipate().get());
}

void MatrixEvent::transformByAndShiftBy(const ns::Object* m, const ns::Object* e) {
  // The order matters: x becomes m * x + e, not m * (x + e). The shift is tried even if the
  // transform changed nothing.
  transformBy(m);
  shiftBy(e);
}

namespace {
Ref<MatrixEvent> cloneOf(const MatrixEvent& e) { return ns::as<MatrixEvent>(e.clone()); }
}  // namespace

Ref<MatrixEvent> MatrixEvent::projectTo(std::uint8_t space) const {
  if (!isSuperspaceFor(space)) return nullptr;
  return parajectTo(space);
}

Ref<MatrixEvent> MatrixEvent::injectInto(std::uint8_t space) const {
  if (!isSubspaceFor(space)) return nullptr;
  return parajectTo(space);
}

Ref<MatrixEvent> MatrixEvent::parajectTo(std::uint8_t space) const {
  // How the two spaces relate is not tested here; projectTo and injectInto do that first and
  // answer null when it does not fit.
  Ref<MatrixEvent> c = cloneOf(*this);
  c->setSpaceTo(space);
  return c;
}

Ref<MatrixEvent> MatrixEvent::alterateAt(std::int32_t i, std::int32_t j) const {
  if (!spaceAt(i) || !spaceAt(j)) return nullptr;
  Ref<MatrixEvent> c = cloneOf(*this);
  // Only coordinate i changes: with 10 at i and 2 at j the copy has 12 at i and still 2 at j.
  c->setDoubleValueAtIndex(doubleValueAtIndex(i) + doubleValueAtIndex(j), i);
  return c;
}

Ref<MatrixEvent> MatrixEvent::alterate() const {
  Ref<MatrixEvent> c = cloneOf(*this);
  // Pairs index 0 with 3, 1 with 4 and 2 with 5. Only the lower one of a pair is written, so no
  // sum feeds into another.
  for (std::int32_t i = 0; i < 3; ++i)
    if (c->spaceAt(i) && c->spaceAt(i + 3))
      c->setDoubleValueAtIndex(c->doubleValueAtIndex(i) + c->doubleValueAtIndex(i + 3), i);
  return c;
}

// Answers the two ends of a line as columns: the event itself, and the event plus e. From (1, 2)
// and e = (3, 4) come the columns (1, 2) and (4, 6). Rows are matched by position, and e's space
// is not compared.
Ref<MathMatrix> MatrixEvent::simplexOfLineIn(const MatrixEvent* e) const {
  if (!e) return nullptr;
  const auto n = static_cast<std::int32_t>(rows());
  auto m = ns::make<MathMatrix>();
  m->initRowsColsAndValueWithCoefficients(n, 2, myValue, true);
  for (std::int32_t i = 1; i <= n; ++i) {
    const double x = coordinate(static_cast<std::uint32_t>(i - 1));
    m->setDoubleValueAt(x, i, 1);
    m->setDoubleValueAt(x + e->coordinate(static_cast<std::uint32_t>(i - 1)), i, 2);
  }
  return m;
}

// ---- matrix behaviour

void MatrixEvent::assignCopyOf(const MathMatrix& src) {
  MathMatrix::assignCopyOf(src);
  if (const auto* e = ns::as<MatrixEvent>(&src)) {
    if (e->deferredValues()) {
      std::copy(std::begin(e->kept_), std::end(e->kept_), kept_);
      // Copying the numbers is not enough: the entries must be read from this object's array and
      // not from the source's.
      deferEntriesTo(kept_);
    }
    mySpace = e->mySpace;
    mySatellites = e->mySatellites ? ns::as<ns::Array>(e->mySatellites->mutableCopy()) : nullptr;
  }
}

Ref<MathMatrix> MatrixEvent::clone() const {
  Ref<MathMatrix> c = MathMatrix::clone();
  auto* e = static_cast<MatrixEvent*>(c.get());
  if (mySatellites) {
    auto satellites = ns::Array::mutableArray(mySatellites->count());
    for (const auto& s : *mySatellites) {
      const auto* m = ns::as<MathMatrix>(s.get());
      // Matrix satellites are cloned as well, so the clone's can be changed apart from the
      // original's; other objects are shared.
      satellites->addObject(m ? m->clone().get() : s.get());
    }
    e->mySatellites = satellites;
  }
  return c;
}

void MatrixEvent::setToEmptyCopyOfMatrix(const ns::Object* o) {
  if (const auto* e = ns::as<MatrixEvent>(o)) {
    MathMatrix::setToEmptyCopyOfMatrix(e);
    mySpace = e->mySpace;
    // The source's satellites are not taken over; an event that had some is left with an empty
    // array.
    if (mySatellites) mySatellites = ns::Array::mutableArray();
  } else if (const auto* m = ns::as<MathMatrix>(o); m && m->columns() == 1) {
    // A plain column gives only its value, and the space stays.
    dropEntries();
    myValue = m->doubleValue();
  }
}

void MatrixEvent::takeCoordinatesOf(const MathMatrix& m, bool cloned) {
  const Ref<const MathMatrix> keep(&m);
  const auto wanted = static_cast<std::uint32_t>(dimension() > 0 ? dimension() : 1);
  // Surplus rows of m are ignored and missing ones shrink the space: an event of three dimensions
  // takes 3 of 5 rows, but from 2 rows it takes both and loses its third dimension.
  const std::uint32_t n = m.rows() < wanted ? m.rows() : wanted;
  Entries coordinates;
  coordinates.reserve(n);
  for (std::uint32_t k = 1; k <= n; ++k) {
    MathMatrix* e = m.matrixAt(k, 1);
    if (!e)
      coordinates.push_back(newEntry(0.0));
    else
      coordinates.emplace_back(cloned ? e->clone() : Ref<MathMatrix>(e));
  }
  myValue = m.doubleValue();
  setCoefficients(std::move(coordinates));
  myRows = n;
  myCols = 1;
  myTransposed = false;
  // Dimensions whose numbers exceed m's rows are switched off.
  for (std::int64_t i = IndexCount - 1; i >= 0; --i)
    if (spaceAt(i) && dimensionOfIndex(i) > static_cast<std::int32_t>(n))
      mySpace &= static_cast<std::uint8_t>(~(1u << i));
}

void MatrixEvent::setToMatrix(const ns::Object* o) {
  if (const auto* e = ns::as<MatrixEvent>(o)) {
    // The Ref keeps the array alive across the base call, whatever that call releases.
    const Ref<ns::Array> satellites = e->mySatellites;
    MathMatrix::setToMatrix(e);
    mySatellites = satellites ? ns::as<ns::Array>(satellites->mutableCopy()) : nullptr;
  } else if (const auto* m = ns::as<MathMatrix>(o); m && m->columns() == 1 && m->rows() >= 1) {
    takeCoordinatesOf(*m, false);
  }
}

void MatrixEvent::setToCopyOfMatrix(const ns::Object* o) {
  if (const auto* e = ns::as<MatrixEvent>(o)) {
    // Cloning first keeps this event from sharing entries or satellites with e.
    const Ref<MathMatrix> copy = e->clone();
    setToMatrix(copy.get());
  } else if (const auto* m = ns::as<MathMatrix>(o); m && m->columns() == 1 && m->rows() >= 1) {
    takeCoordinatesOf(*m, true);
  }
}

ns::Class& MatrixEvent::XresultClass() const { return MatrixEvent::staticClass(); }

Ref<MathMatrix> MatrixEvent::XproductWith(const MathMatrix* m) const {
  // The argument stands on the left, so the event is again the column being multiplied.
  return m ? xResultForMatrix(m->productWith(this)) : nullptr;
}

Ref<MathMatrix> MatrixEvent::XpowerOfExponent(std::int32_t n) const {
  // Only the first power is answered; other exponents give null.
  return n == 1 ? copyMatrix()->emancipate() : nullptr;
}

// ---- equality and order

bool MatrixEvent::isEqual(const ns::Object* other) const {
  if (other == this) return true;
  if (!isEventOfReceiverClass(other)) return false;
  const auto& e = static_cast<const MatrixEvent&>(*other);
  if (e.mySpace != mySpace) return false;
  // Plain doubles on both sides are compared directly. If either event has entry matrices, the
  // base's comparison decides.
  if (deferredValues() && e.deferredValues()) {
    // Scalar entries are equal when their values are.
    if (myValue != e.myValue || coordinateCount() != e.coordinateCount()) return false;
    for (std::uint32_t k = 0; k < coordinateCount(); ++k)
      if (kept_[k] != e.kept_[k]) return false;
  } else if (!MathMatrix::isEqual(other)) {
    return false;
  }
  // No array and an empty one count as equal. Otherwise satellites must match in order. EventIndex
  // leaves them out of its hash, so events that differ only here share a hash and are told apart
  // by this comparison.
  const std::size_t mine = mySatellites ? mySatellites->count() : 0;
  const std::size_t theirs = e.mySatellites ? e.mySatellites->count() : 0;
  if (mine != theirs) return false;
  for (std::size_t i = 0; i < mine; ++i)
    if (!ns::isEqual(mySatellites->objectAtIndex(i), e.mySatellites->objectAtIndex(i)))
      return false;
  return true;
}

std::size_t MatrixEvent::hash() const { return MathMatrix::hash() ^ mySpace; }

int MatrixEvent::compareCoordinates(const MatrixEvent& e) const {
  // Only coordinates both events have are compared, so (1, 2) and (1, 2, 5) give 0.
  // EventOrder::smaller follows the same rule on its keys, and the two have to change together.
  const std::uint32_t n = std::min(coordinateCount(), e.coordinateCount());
  for (std::uint32_t k = 0; k < n; ++k) {
    const double a = coordinate(k);
    const double b = e.coordinate(k);
    if (a == b) continue;
    return a < b ? -1 : 1;
  }
  return 0;
}

bool MatrixEvent::largerThan(const ns::Object* other) const {
  if (!isEventOfReceiverClass(other)) return MathMatrix::largerThan(other);
  const auto& e = static_cast<const MatrixEvent&>(*other);
  if (mySpace != e.mySpace) return mySpace > e.mySpace;
  return compareCoordinates(e) > 0;
}

bool MatrixEvent::largerEqualThan(const ns::Object* other) const {
  if (!isEventOfReceiverClass(other)) return MathMatrix::largerEqualThan(other);
  const auto& e = static_cast<const MatrixEvent&>(*other);
  if (mySpace != e.mySpace) return mySpace >= e.mySpace;
  return compareCoordinates(e) >= 0;
}

int MatrixEvent::compareWithinTier(const MathMatrix& m) const {
  // The cast is unchecked: the caller must pass an event. EventOrder::before repeats this order on
  // its keys, so a change here belongs there too.
  const auto& e = static_cast<const MatrixEvent&>(m);
  if (mySpace != e.mySpace) return mySpace < e.mySpace ? -1 : 1;
  const std::uint32_t n = std::min(coordinateCount(), e.coordinateCount());
  for (std::uint32_t k = 0; k < n; ++k) {
    const auto o = std::weak_order(coordinate(k), e.coordinate(k));
    if (o != 0) return o < 0 ? -1 : 1;
  }
  // The count settles what the shared coordinates leave open: (1, 2) comes before (1, 2, 5).
  if (coordinateCount() != e.coordinateCount())
    return coordinateCount() < e.coordinateCount() ? -1 : 1;
  return 0;
}

// ---- archive

void MatrixEvent::encodeWithCoder(ns::Coder& coder) const {
  MathMatrix::encodeWithCoder(coder);
  // The mask travels as a signed byte with its bits unchanged: 255 would be written as -1 and read
  // back as 255. Decoding must keep this order of base, space and satellites.
  const auto space = static_cast<std::int8_t>(mySpace);
  coder.encodeValue("c", space);
  coder.encodeObject(mySatellites.get());
}

Ref<ns::Object> MatrixEvent::initWithCoder(ns::Coder& coder) {
  MathMatrix::initWithCoder(coder);
  mySpace = static_cast<std::uint8_t>(coder.decodeValue<std::int8_t>("c"));
  Ref<ns::Array> satellites = coder.decodeObjectOf<ns::Array>();
  // Cleared before the check, so that a refused archive leaves no satellites behind.
  mySatellites = nullptr;
  if (satellites) {
    for (const auto& s : *satellites)
      if (!ns::as<MatrixEvent>(s.get()))
        ns::Exception::raise(ns::ArchiverArchiveInconsistency,
                             "event satellites must be events, not " + s->className());
    mySatellites = ns::as<ns::Array>(satellites->mutableCopy());
  }
  return Ref<ns::Object>(this);
}
