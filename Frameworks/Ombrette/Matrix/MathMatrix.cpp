/*
 * Stores a matrix whose entries are matrices again, laid out row by row as myRows times myCols,
 * with one number, myValue, beside them. Transposing is a flag, so indexAt and index turn a
 * position as seen from outside into a storage place, and matrixAt goes through them. A matrix may
 * also have no entries and consist of shape and value; convertToRealMatrix then makes the entries
 * from that value. Plain copies share entry objects, clone copies them at every depth, and
 * emancipateWithMaxRetainCount replaces those that others still hold.
 */
#include "Frameworks/Ombrette/Matrix/MathMatrix.h"

#include <bit>
#include <compare>
#include <cstring>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyValueCoding.h"

using ns::NotFound;
using ns::Ref;

namespace {

// A double's hash contribution: the wrapping sum of its two 32-bit halves,
// with -0.0 read as 0.0 so that equal values hash alike.
std::uint32_t valueHash(double v) {
  if (v == 0) v = 0;
  const auto bits = std::bit_cast<std::uint64_t>(v);
  // 1.0 has the halves 0x3FF00000 and 0, so it contributes 0x3FF00000.
  return static_cast<std::uint32_t>(bits) + static_cast<std::uint32_t>(bits >> 32);
}

}  // namespace

NS_REGISTER_CLASS_WITH(MathMatrix, TqRefCountObject, 2, [](ns::Class& c) {
  c.addProtocol("Ordering");
  NS_OPERATION(c, "rows", &MathMatrix::rows);
  NS_OPERATION(c, "columns", &MathMatrix::columns);
  NS_OPERATION(c, "isTransposed", &MathMatrix::isTransposed);
  NS_OPERATION(c, "isRegular", &MathMatrix::isRegular);
  NS_OPERATION(c, "doubleValue", &MathMatrix::doubleValue);
  NS_OPERATION(c, "setDoubleValue:", &MathMatrix::setDoubleValue);
  NS_OPERATION(c, "coefficients", &MathMatrix::coefficients);
  NS_OPERATION(c, "numberAt::", &MathMatrix::numberAt);
  NS_OPERATION(c, "setDoubleValue:at::",
               static_cast<void (MathMatrix::*)(double, std::int32_t, std::int32_t)>(
                   &MathMatrix::setDoubleValueAt));
  ns::bindKeyLists(c, {"rows", "columns", "isTransposed", "isRegular", "doubleValue"}, {},
                   {"coefficients"});
})

// ---- creation and copies

MathMatrix* MathMatrix::initRowsColsAndValueWithCoefficients(std::int32_t rows, std::int32_t cols,
                                                             double value, bool withCoefficients) {
  // Sizes below 1 become 1, so -3 by 4 makes a 1 by 4 matrix.
  const std::uint32_t r = rows > 0 ? static_cast<std::uint32_t>(rows) : 1;
  const std::uint32_t c = cols > 0 ? static_cast<std::uint32_t>(cols) : 1;
  // Called for its size check alone: an oversized request raises here, before the shape has
  // changed.
  if (withCoefficients) entryCountOf(r, c);
  myRows = r;
  myCols = c;
  myValue = value;
  if (withCoefficients) convertToRealMatrix();
  return this;
}

MathMatrix* MathMatrix::initIdentityMatrixOfWidth(std::int32_t n) {
  convertToIdentityMatrixOfWidth(n);
  return this;
}

MathMatrix* MathMatrix::initElementaryMatrixWithRowsColsAndValueAtRowCol(std::int32_t rows,
                                                                         std::int32_t cols,
                                                                         double x, std::int32_t i,
                                                                         std::int32_t j) {
  initRowsColsAndValueWithCoefficients(rows, cols, 0.0, false);
  convertToElementaryMatrixWithValueAt(x, i, j);
  return this;
}

// Entry objects are shared with src, not copied. If src still keeps plain values, the copy gets
// myHasArray but no entries, so a subclass that defers values has to supply them in its override.
void MathMatrix::assignCopyOf(const MathMatrix& src) {
  myRows = src.myRows;
  myCols = src.myCols;
  myValue = src.myValue;
  // Values a subclass keeps are copied by that subclass.
  entries_ = src.deferredValues_ ? Entries{} : src.entries_;
  deferredValues_ = nullptr;
  myHasArray = src.myHasArray;
  myCoeffClass = src.myCoeffClass;
  myTransposed = src.myTransposed;
  myRegular = src.myRegular;
}

Ref<MathMatrix> MathMatrix::copyMatrix() const {
  // Instantiates the receiver's own runtime class and lets the virtual assignCopyOf fill it; a
  // subclass with further fields has to override that method or the copy lacks them.
  Ref<MathMatrix> m = ns::as<MathMatrix>(classObject().instantiate());
  m->assignCopyOf(*this);
  return m;
}

Ref<ns::Object> MathMatrix::copy() const { return copyMatrix(); }

Ref<MathMatrix> MathMatrix::clone() const {
  // The copy shares its entries with the receiver until the loop puts a clone in place of each,
  // which in turn clones what is nested inside.
  Ref<MathMatrix> m = copyMatrix();
  // Entries kept as values were copied as values.
  for (auto& e : m->entries_) e = e->clone();
  return m;
}

void MathMatrix::setCoefficients(const ns::Array* coefficients) {
  if (!coefficients) {
    discardEntries();
    return;
  }
  // The new list is completed before the receiver is touched, so an object that is no matrix
  // raises and leaves the old entries standing.
  Entries entries;
  entries.reserve(coefficients->count());
  for (const auto& o : *coefficients) {
    auto* m = ns::as<MathMatrix>(o.get());
    if (!m)
      ns::Exception::raise(ns::InvalidArgumentException,
                           "matrix entries must be matrices, not " + o->className());
    entries.emplace_back(m);
  }
  setCoefficients(std::move(entries));
}

// The count is not checked against the shape here; hasCoefficients makes that comparison and
// answers false until the two agree.
void MathMatrix::setCoefficients(Entries entries) {
  deferredValues_ = nullptr;
  entries_ = std::move(entries);
  myHasArray = true;
}

Ref<ns::Array> MathMatrix::coefficients() const {
  if (!myHasArray) return nullptr;
  auto a = ns::Array::mutableArray(held().size());
  for (const auto& e : held()) a->addObject(e.get());
  return a;
}

bool MathMatrix::hasCoefficients() const {
  // The cast makes the product 64 bits wide: 70000 by 70000 is 4900000000, which would wrap in 32
  // bits.
  return myHasArray && heldCount() == static_cast<std::uint64_t>(myRows) * myCols;
}

void MathMatrix::dropEntries() {
  deferredValues_ = nullptr;
  entries_.clear();
}

// Turns plain values into entry objects, storage place by storage place, so the transposed flag
// plays no part. The array must hold myRows times myCols numbers. The method is const because the
// entries change their form and not their values.
void MathMatrix::makeDeferredEntries() const {
  const double* values = deferredValues_;
  deferredValues_ = nullptr;
  const std::uint64_t n = static_cast<std::uint64_t>(myRows) * myCols;
  entries_.clear();
  entries_.reserve(n);
  for (std::uint64_t s = 0; s < n; ++s) {
    auto e = ns::make<MathMatrix>();
    e->myValue = values[s];
    entries_.push_back(std::move(e));
  }
}

// Takes over shape, transposition and value. The coefficient class and myRegular stay the
// receiver's own, and an object that is no matrix changes nothing.
void MathMatrix::setToEmptyCopyOfMatrix(const ns::Object* o) {
  auto* m = ns::as<MathMatrix>(o);
  if (!m) return;
  dropEntries();
  myRows = m->myRows;
  myCols = m->myCols;
  myTransposed = m->myTransposed;
  myValue = m->myValue;
}

// The receiver ends up sharing the entry objects of m; setToCopyOfMatrix clones them instead.
void MathMatrix::setToMatrix(const ns::Object* o) {
  auto* m = ns::as<MathMatrix>(o);
  if (!m) return;
  Entries entries = m->held();  // m may be the receiver
  // Asked before the receiver is emptied, because with m as the receiver the answer would be lost
  // afterwards.
  const bool withEntries = m->hasCoefficients();
  setToEmptyCopyOfMatrix(m);
  if (withEntries) setCoefficients(std::move(entries));
}

void MathMatrix::setToCopyOfMatrix(const ns::Object* o) {
  auto* m = ns::as<MathMatrix>(o);
  if (!m) return;
  Entries entries;
  entries.reserve(m->held().size());
  for (const auto& e : m->held()) entries.push_back(e->clone());
  // An array shorter than the shape is filled up below: 2 by 3 with four entries gets two more,
  // made from the value taken over from m.
  const std::uint64_t size = static_cast<std::uint64_t>(m->myRows) * m->myCols;
  const bool withEntries = m->myHasArray;
  setToEmptyCopyOfMatrix(m);
  if (!withEntries) return;
  while (entries.size() < size) entries.push_back(newEntry(myValue));
  setCoefficients(std::move(entries));
}

Ref<MathMatrix> MathMatrix::newEntry(double value) const {
  Ref<MathMatrix> e;
  // Entries belong to the coefficient class; a plain MathMatrix steps in when there is no such
  // class or its instance is no matrix.
  if (myCoeffClass) e = ns::as<MathMatrix>(myCoeffClass->instantiate());
  if (!e) e = ns::make<MathMatrix>();
  e->setDoubleValue(value);
  return e;
}

std::uint64_t MathMatrix::entryCountOf(std::uint64_t rows, std::uint64_t columns) {
  // With 32-bit dimensions this 64-bit product cannot wrap, so the limit is tested on the true
  // count, and before room for entries is reserved.
  const std::uint64_t size = rows * columns;
  if (size > MaxEntryCount)
    ns::Exception::raise(ns::InvalidArgumentException,
                         ns::format("a matrix of %llu x %llu entries is too large",
                                    static_cast<unsigned long long>(rows),
                                    static_cast<unsigned long long>(columns)));
  return size;
}

void MathMatrix::convertToRealMatrix() {
  // A full set of entries is kept as it is. Otherwise the places are filled afresh from myValue: a
  // 2 by 2 matrix of value 5 gets four entries of 5, and a partial array is replaced.
  if (hasCoefficients()) return;
  Entries entries;
  const std::uint64_t size = entryCountOf(myRows, myCols);
  entries.reserve(size);
  for (std::uint64_t k = 0; k < size; ++k) entries.push_back(newEntry(myValue));
  setCoefficients(std::move(entries));
}

void MathMatrix::convertToIdentityMatrixOfWidth(std::int32_t n) {
  // A negative width counts as its absolute value, -3 as 3. Negating in 64 bits keeps the lowest
  // int32 from overflowing.
  const auto w = static_cast<std::uint32_t>(n < 0 ? -static_cast<std::int64_t>(n) : n);
  entryCountOf(w, w);
  // Old entries have to go first, since convertToRealMatrix would keep a full array. The value is
  // 0 while the entries are made, so they start as zeros, and becomes 1 only afterwards.
  discardEntries();
  myRows = myCols = w;
  myTransposed = false;
  myValue = 0;
  convertToRealMatrix();
  myValue = 1;
  for (std::uint32_t i = 1; i <= w; ++i)
    setDoubleValueAt(1.0, static_cast<std::int32_t>(i), static_cast<std::int32_t>(i));
}

void MathMatrix::convertToElementaryMatrixWithValueAt(double x, std::int32_t i, std::int32_t j) {
  entryCountOf(myRows, myCols);
  // The same order as for the identity: discard, fill with zeros, then set the value. A position
  // outside the matrix leaves the entries zero, though myValue is x all the same.
  discardEntries();
  myValue = 0;
  convertToRealMatrix();
  myValue = x;
  setDoubleValueAt(x, i, j);
}

void MathMatrix::setCoeffClass(ns::Class* cls) {
  // Ignored once entries exist, and for a class not derived from MathMatrix, so that newEntry gets
  // matrices from it.
  if (heldCount() == 0 && cls && cls->isSubclassOf(MathMatrix::staticClass())) myCoeffClass = cls;
}

// Changes the receiver's own value and leaves its entries alone. A sender that yields no number
// has no effect.
void MathMatrix::takeDoubleValueFrom(ns::Object* sender) {
  if (auto* m = ns::as<MathMatrix>(sender)) {
    myValue = m->doubleValue();
  } else if (auto* n = ns::as<ns::Number>(sender)) {
    myValue = n->doubleValue();
  } else if (sender && sender->respondsTo("doubleValue")) {
    if (auto n2 = ns::as<ns::Number>(sender->perform("doubleValue"))) myValue = n2->doubleValue();
  }
}

// ---- values and entries

void MathMatrix::setDoubleValueAt(double v, std::int32_t row, std::int32_t col) {
  // Without a full set of entries the one value stands for the whole matrix, so the position is
  // not looked at.
  if (!hasCoefficients()) {
    myValue = v;
    return;
  }
  if (row < 1 || col < 1) return;
  if (auto* e = matrixAt(static_cast<std::uint64_t>(row), static_cast<std::uint64_t>(col)))
    e->setDoubleValue(v);
}

// k counts from 0 along the rows as seen; a k past the end changes nothing when there are entries.
void MathMatrix::setDoubleValueAt(double v, std::uint32_t k) {
  if (!hasCoefficients()) {
    myValue = v;
    return;
  }
  if (auto* e = matrixAt(static_cast<std::uint64_t>(k))) e->setDoubleValue(v);
}

double MathMatrix::doubleValueAt(std::int32_t row, std::int32_t col) const {
  if (row < 1 || col < 1) return 0;
  auto* e = matrixAt(static_cast<std::uint64_t>(row), static_cast<std::uint64_t>(col));
  return e ? e->doubleValue() : 0;
}

double MathMatrix::doubleValueAt(std::uint32_t k) const {
  // Plain values are read in place, without making entry objects. index still applies, because
  // they lie in storage order.
  if (deferredValues_) {
    const auto s = index(k);
    return s == NotFound ? 0 : deferredValues_[s];
  }
  auto* e = matrixAt(static_cast<std::uint64_t>(k));
  return e ? e->doubleValue() : 0;
}

Ref<ns::Number> MathMatrix::numberAt(std::int32_t row, std::int32_t col) const {
  return ns::Number::withDouble(doubleValueAt(row, col));
}

// Lists the values row by row as seen, so a transposed matrix comes out in its transposed order.
// Without an array the list is empty.
std::vector<double> MathMatrix::doubleValuePtr() const {
  std::vector<double> out;
  const std::uint64_t size = static_cast<std::uint64_t>(myRows) * myCols;
  if (!myHasArray) return out;
  out.reserve(size);
  for (std::uint64_t k = 0; k < size; ++k) {
    auto* e = matrixAt(k);
    out.push_back(e ? e->doubleValue() : 0);
  }
  return out;
}

void MathMatrix::getNumberOfRowsColumns(std::int64_t* rowCount, std::int64_t* colCount) const {
  if (rowCount) *rowCount = rows();
  if (colCount) *colCount = columns();
}

// ---- index arithmetic

std::uint64_t MathMatrix::indexAt(std::uint64_t row, std::uint64_t col) const {
  if (row < 1 || row > rows() || col < 1 || col > columns()) return NotFound;
  // Storage keeps myCols places per stored row whatever the flag says. Stored as 2 by 3 and
  // transposed, the matrix is seen as 3 by 2, and (3, 1) gives 0 * 3 + 2 = 2; untransposed, (2, 1)
  // gives 1 * 3 + 0 = 3.
  return myTransposed ? (col - 1) * myCols + row - 1 : (row - 1) * myCols + col - 1;
}

std::uint64_t MathMatrix::index(std::uint64_t k) const {
  // Takes a place counted from 0 along the seen rows. That equals the storage place unless the
  // matrix is transposed.
  if (k >= static_cast<std::uint64_t>(myRows) * myCols) return NotFound;
  return myTransposed ? transIndex(k) : k;
}

std::uint64_t MathMatrix::transIndex(std::uint64_t k) const {
  if (myRows == 0 || myCols == 0) return NotFound;
  // Stored as 2 by 3 and transposed, k = 3 is the second row and second column as seen, and 3 / 2
  // + (3 % 2) * 3 = 4 is its storage place. The test above keeps the divisions from meeting zero.
  return myTransposed ? k / myRows + (k % myRows) * myCols : k / myCols + (k % myCols) * myRows;
}

// Here k is a storage place, the reverse direction of indexAt. In a matrix stored as 2 by 3, place
// 5 is row 3 and column 2 when transposed, row 2 and column 3 when not.
std::uint64_t MathMatrix::rowOfIndex(std::uint64_t k) const {
  if (k >= static_cast<std::uint64_t>(myRows) * myCols) return NotFound;
  return myTransposed ? k % myCols + 1 : k / myCols + 1;
}

std::uint64_t MathMatrix::colOfIndex(std::uint64_t k) const {
  if (k >= static_cast<std::uint64_t>(myRows) * myCols) return NotFound;
  return myTransposed ? k / myCols + 1 : k % myCols + 1;
}

void MathMatrix::getRowAndColOfIndex(std::uint64_t* row, std::uint64_t* col,
                                     std::uint64_t k) const {
  if (row) *row = rowOfIndex(k);
  if (col) *col = colOfIndex(k);
}

MathMatrix* MathMatrix::matrixAt(std::uint64_t row, std::uint64_t col) const {
  const auto s = indexAt(row, col);
  return s == NotFound ? nullptr : storedAt(s);
}

MathMatrix* MathMatrix::matrixAt(std::uint64_t k) const {
  const auto s = index(k);
  return s == NotFound ? nullptr : storedAt(s);
}

void MathMatrix::getRowAndColOfMatrix(std::uint64_t* row, std::uint64_t* col,
                                      const MathMatrix* m) const {
  // Entries are matched by address, not by equality. An entry sitting in several places is
  // reported at the first in storage order, and one not found gives NotFound for both numbers.
  for (std::uint64_t s = 0; s < held().size(); ++s) {
    if (held()[s].get() == m) {
      getRowAndColOfIndex(row, col, s);
      return;
    }
  }
  getRowAndColOfIndex(row, col, NotFound);
}

bool MathMatrix::putMatrixAt(MathMatrix* m, std::uint64_t row, std::uint64_t col) {
  // A matrix whose class does not suit the coefficient class is refused before anything changes.
  // After that, missing entries are made from myValue, so the new one gets proper neighbours.
  if (!m || !myCoeffClass || !m->isKindOfClass(*myCoeffClass)) return false;
  convertToRealMatrix();
  const auto s = indexAt(row, col);
  if (s < held().size()) held()[s] = m;
  return true;
}

bool MathMatrix::putMatrixAt(MathMatrix* m, std::uint64_t k) {
  if (!m || !myCoeffClass || !m->isKindOfClass(*myCoeffClass)) return false;
  convertToRealMatrix();
  const auto s = index(k);
  if (s < held().size()) held()[s] = m;
  return true;
}

// ---- shape

template <class At>
void MathMatrix::reshapeSeen(std::uint32_t seenRows, std::uint32_t seenCols, At at) {
  // Sets a new shape as seen and collects its entries in storage order, swapping the arguments of
  // at when transposed; the flag itself stays. at gets positions counted from 0 and must not ask
  // the receiver for entries, because myRows and myCols have changed before its first call.
  myRows = myTransposed ? seenCols : seenRows;
  myCols = myTransposed ? seenRows : seenCols;
  Entries entries;
  entries.reserve(static_cast<std::size_t>(myRows) * myCols);
  for (std::uint32_t a = 0; a < myRows; ++a)
    for (std::uint32_t b = 0; b < myCols; ++b)
      entries.push_back(myTransposed ? at(b, a) : at(a, b));
  entries_ = std::move(entries);
}

void MathMatrix::addRow() { insertRow(static_cast<std::int64_t>(rows()) + 1); }

// Makes a row as wide as the matrix, its entries valued 1.0. A place outside 1 to rows() + 1 is
// turned down by insertRowAt, and then nothing happens.
void MathMatrix::insertRow(std::int64_t r) {
  Ref<MathMatrix> row = newEntry(1.0);
  row->initRowsColsAndValueWithCoefficients(1, static_cast<std::int32_t>(columns()), 1.0, true);
  insertRowAt(row, r);
}

bool MathMatrix::insertRowAt(const MathMatrix* row, std::int64_t r) {
  const std::uint32_t seenRows = rows();
  const std::uint32_t seenCols = columns();
  // The row must have its entries and the matching width, and r may lie one past the last row,
  // which appends. The entries are then shared with the given row, not cloned.
  if (!row || r < 1 || r > static_cast<std::int64_t>(seenRows) + 1 || !row->hasCoefficients() ||
      row->columns() != seenCols)
    return false;
  const auto at = static_cast<std::uint32_t>(r - 1);
  if (hasCoefficients() && seenCols >= 1) {
    // Entries, flag and stored width are set aside because reshapeSeen changes the shape before it
    // calls back. With r = 2 and three rows, row 1 stays, the new row becomes 2, and the old rows
    // 2 and 3 become 3 and 4.
    const Entries old = held();
    const bool transposed = myTransposed;
    const std::uint32_t storedCols = myCols;
    auto oldAt = [&](std::uint32_t i, std::uint32_t j) {
      return transposed ? old[j * static_cast<std::size_t>(storedCols) + i]
                        : old[i * static_cast<std::size_t>(storedCols) + j];
    };
    reshapeSeen(seenRows + 1, seenCols, [&](std::uint32_t i, std::uint32_t j) -> Ref<MathMatrix> {
      if (i == at) return row->matrixAt(1, j + 1);
      return oldAt(i < at ? i : i - 1, j);
    });
  } else if (myTransposed) {
    // Without entries the shape alone grows; the rows of a transposed matrix are its stored
    // columns.
    ++myCols;
  } else {
    ++myRows;
  }
  return true;
}

bool MathMatrix::removeRowAt(std::int64_t r) {
  const std::uint32_t seenRows = rows();
  const std::uint32_t seenCols = columns();
  // The last remaining row cannot be removed, so a matrix with entries does not shrink to nothing
  // this way.
  if (r < 1 || r > static_cast<std::int64_t>(seenRows) || seenRows < 2) return false;
  const auto at = static_cast<std::uint32_t>(r - 1);
  if (hasCoefficients()) {
    const Entries old = held();
    const bool transposed = myTransposed;
    const std::uint32_t storedCols = myCols;
    reshapeSeen(seenRows - 1, seenCols, [&](std::uint32_t i, std::uint32_t j) {
      // Rows from the removed one onward are fetched one further down: with r = 2 of three rows,
      // the new second row is the old third.
      const std::uint32_t src = i < at ? i : i + 1;
      return transposed ? old[j * static_cast<std::size_t>(storedCols) + src]
                        : old[src * static_cast<std::size_t>(storedCols) + j];
    });
  } else if (myTransposed) {
    --myCols;
  } else {
    --myRows;
  }
  return true;
}

void MathMatrix::modifyRowsTo(std::uint32_t n) {
  // Without entries the number is simply set. With entries the rows are added or removed at the
  // end one by one, added ones having the value 1.0, and n = 0 removes none.
  if (!hasCoefficients()) {
    (myTransposed ? myCols : myRows) = n;
    return;
  }
  while (rows() < n) {
    const auto before = rows();
    addRow();
    // An addRow that leaves the count as it was would otherwise keep this loop running for good.
    if (rows() == before) return;
  }
  // A matrix whose rows follow something else (an event's space) may
  // answer a removal without removing: stop there rather than loop.
  if (n > 0)
    while (rows() > n) {
      const auto before = rows();
      if (!removeRowAt(rows()) || rows() == before) return;
    }
}

// Columns are handled as rows of the transposed matrix, here and in the column methods below, so
// the storage work stays in the row code. The second transpose restores the view.
void MathMatrix::addColumn() {
  transpose();
  addRow();
  transpose();
}

void MathMatrix::insertColumn(std::int64_t c) {
  transpose();
  insertRow(c);
  transpose();
}

bool MathMatrix::insertColAt(MathMatrix* col, std::int64_t c) {
  if (!col) return false;
  transpose();
  // The column is turned in place so that it counts as a row, which is why the parameter is not
  // const. It is turned back even when the insertion was refused.
  col->transpose();
  const bool done = insertRowAt(col, c);
  col->transpose();
  transpose();
  return done;
}

bool MathMatrix::removeColAt(std::int64_t c) {
  transpose();
  const bool done = removeRowAt(c);
  transpose();
  return done;
}

void MathMatrix::modifyColsTo(std::uint32_t n) {
  transpose();
  modifyRowsTo(n);
  transpose();
}

// ---- sub-matrices

namespace {
// Makes one character per position up to to, '1' for a chosen one: 2 to 3 out of 5 gives "011".
// Positions beyond count stay '0', so 2 to 3 out of 2 gives "010". A start below 1 or a reversed
// range gives nullopt.
std::optional<std::string> selector(std::int64_t from, std::int64_t to, std::uint32_t count) {
  if (from < 1 || to < from) return std::nullopt;
  std::string s(static_cast<std::size_t>(to), '0');
  for (std::int64_t k = from; k <= to && k <= static_cast<std::int64_t>(count); ++k)
    s[static_cast<std::size_t>(k - 1)] = '1';
  return s;
}
bool selected(const std::string& sel, std::uint32_t k) {
  // Positions past the end of the string count as not chosen, so "011" leaves out 4 and 5. k
  // starts at 1.
  return k <= sel.size() && sel[k - 1] != '0';
}
}  // namespace

std::optional<std::string> MathMatrix::rowSelectorFromTo(std::int64_t from, std::int64_t to) const {
  return selector(from, to, rows());
}

std::optional<std::string> MathMatrix::colSelectorFromTo(std::int64_t from, std::int64_t to) const {
  return selector(from, to, columns());
}

Ref<MathMatrix> MathMatrix::subMatrixOfRowSelAndColSelAsCopy(
    const std::optional<std::string>& rowSel, const std::optional<std::string>& colSel,
    bool asCopy) const {
  // An unset selector, such as rowSelectorFromTo(0, 0) answers, makes the whole result null.
  if (!rowSel || !colSel) return nullptr;
  Ref<MathMatrix> m = asCopy ? clone() : copyMatrix();
  // Runs from the last column down, so a removal does not shift those still to be looked at; the
  // rows go the same way. One column and one row remain in any case, since the last is not
  // removed.
  for (auto k = m->columns(); k >= 1; --k)
    if (!selected(*colSel, k)) m->removeColAt(k);
  for (auto k = m->rows(); k >= 1; --k)
    if (!selected(*rowSel, k)) m->removeRowAt(k);
  return m;
}

Ref<MathMatrix> MathMatrix::subMatrixFromToAsCopy(std::int64_t r1, std::int64_t c1, std::int64_t r2,
                                                  std::int64_t c2, bool asCopy) const {
  if (r1 < 1 || r2 < r1 || r2 > static_cast<std::int64_t>(myRows) || c1 < 1 || c2 < c1 ||
      c2 > static_cast<std::int64_t>(myCols))
    return nullptr;
  return subMatrixOfRowSelAndColSelAsCopy(rowSelectorFromTo(r1, r2), colSelectorFromTo(c1, c2),
                                          asCopy);
}

Ref<MathMatrix> MathMatrix::rowMatrixAtAsCopy(std::int64_t r, bool asCopy) const {
  return subMatrixOfRowSelAndColSelAsCopy(rowSelectorFromTo(r, r), colSelectorFromTo(1, columns()),
                                          asCopy);
}

Ref<MathMatrix> MathMatrix::colMatrixAtAsCopy(std::int64_t c, bool asCopy) const {
  return subMatrixOfRowSelAndColSelAsCopy(rowSelectorFromTo(1, rows()), colSelectorFromTo(c, c),
                                          asCopy);
}

Ref<MathMatrix> MathMatrix::minorMatrixAtAsCopy(std::int64_t i, std::int64_t j, bool asCopy) const {
  if (i < 1 || i > static_cast<std::int64_t>(rows()) || j < 1 ||
      j > static_cast<std::int64_t>(columns()) || static_cast<std::uint64_t>(myRows) * myCols < 2)
    return nullptr;
  Ref<MathMatrix> m = asCopy ? clone() : copyMatrix();
  // i picks the column and j the row to leave out, the reverse of an entry's position, as an
  // adjoint needs it: for (1, 2) of a 3 by 3 matrix column 1 and row 2 go.
  m->removeColAt(i);
  m->removeRowAt(j);
  return m;
}

Ref<MathMatrix> MathMatrix::minorMatrixAtAsCopy(std::uint64_t k, bool asCopy) const {
  const auto r = rowOfIndex(k);
  const auto c = colOfIndex(k);
  // Row and column are NotFound together, so testing one is enough.
  if (r == NotFound) return nullptr;
  return minorMatrixAtAsCopy(static_cast<std::int64_t>(r), static_cast<std::int64_t>(c), asCopy);
}

// ---- measures

double MathMatrix::euclideanValue() const {
  // A sum of squares without the root: entries 3 and 4 give 25. This method reads the entries' own
  // values, while its strip variant descends into nested entries; the pairs below differ in the
  // same way.
  if (!myHasArray) return myValue * myValue;
  double s = 0;
  for (const auto& e : held()) s += e->myValue * e->myValue;
  return s;
}

double MathMatrix::stripEuclideanValue() const {
  if (!myHasArray) return myValue * myValue;
  double s = 0;
  for (const auto& e : held()) s += e->stripEuclideanValue();
  return s;
}

double MathMatrix::valueSum() const {
  if (!myHasArray) return myValue;
  double s = 0;
  for (const auto& e : held()) s += e->myValue;
  return s;
}

double MathMatrix::stripValueSum() const {
  if (!myHasArray) return myValue;
  double s = 0;
  for (const auto& e : held()) s += e->stripValueSum();
  return s;
}

// Zero counts as positive. The negated comparison makes a NaN entry fail, which a test for less
// than 0 would let through.
bool MathMatrix::isPositive() const {
  if (!myHasArray) return myValue >= 0;
  for (const auto& e : held())
    if (!(e->myValue >= 0)) return false;
  return true;
}

bool MathMatrix::stripIsPositive() const {
  if (!myHasArray) return myValue >= 0;
  for (const auto& e : held())
    if (!e->stripIsPositive()) return false;
  return true;
}

bool MathMatrix::isZero() const {
  if (!myHasArray) return myValue == 0;
  for (const auto& e : held())
    if (e->myValue != 0) return false;
  return true;
}

bool MathMatrix::stripIsZero() const {
  if (!myHasArray) return myValue == 0;
  for (const auto& e : held())
    if (!e->stripIsZero()) return false;
  return true;
}

bool MathMatrix::isNumeric() const {
  // Without entries a matrix is numeric only as a single number; a 2 by 2 one that is just shape
  // and value is not.
  if (!hasCoefficients()) return myRows == 1 && myCols == 1;
  for (const auto& e : held())
    if (e->myRows != 1 || e->myCols != 1 || e->hasCoefficients()) return false;
  return true;
}

// Weaker than isNumeric: a 1 by 1 entry that holds an entry of its own still passes.
bool MathMatrix::hasNumericFormat() const {
  if (!hasCoefficients()) return myRows == 1 && myCols == 1;
  for (const auto& e : held())
    if (e->myRows != 1 || e->myCols != 1) return false;
  return true;
}

bool MathMatrix::isWellDressed() const {
  if (!hasCoefficients()) return true;
  const std::uint64_t size = static_cast<std::uint64_t>(myRows) * myCols;
  const std::uint32_t c = columns();
  for (std::uint64_t k = 1; k < size; ++k) {
    const MathMatrix* e = matrixAt(k);
    // k - k % c is the first place of k's row and k % c the first of its column: with three
    // columns, k = 5 is compared with the places 3 and 2.
    const MathMatrix* rowHead = matrixAt(k - k % c);
    const MathMatrix* colHead = matrixAt(k % c);
    if (e->columns() != rowHead->columns() || e->rows() != colHead->rows()) return false;
  }
  return true;
}

// ---- sharing and calculation

bool MathMatrix::isEmancipatedWithMaxRetainCount(std::uint32_t n) const {
  // Values kept for entries are nobody else's.
  for (const auto& e : deferredValues_ ? entries_ : held())
    if (!e->isEmancipatedWithMaxRetainCount(1)) return false;
  // Entries may have one holder, the matrix they sit in, while the receiver may have n, which
  // leaves room for references the caller holds itself.
  return retainCount() <= n;
}

Ref<MathMatrix> MathMatrix::emancipateWithMaxRetainCount(std::uint32_t n) {
  if (isEmancipatedWithMaxRetainCount(n)) return Ref<MathMatrix>(this);
  // The caller's reference is one of the counted holders.
  if (retainCount() > n) {
    // The shallow copy shares its entries with the receiver, so the recursive call finds them held
    // twice and replaces them. The receiver and its other holders see no change.
    Ref<MathMatrix> c = copyMatrix();
    return c->emancipateWithMaxRetainCount(1);
  }
  // Here the receiver itself may stay, and shared entries are exchanged in place.
  for (auto& e : held()) {
    if (e->isEmancipatedWithMaxRetainCount(1)) continue;
    MathMatrix* held = e.get();
    Ref<MathMatrix> free = held->emancipateWithMaxRetainCount(1);
    // The same entry comes back when it had no other holder and only something nested in it had to
    // be replaced.
    if (free.get() != held) e = free;
  }
  return Ref<MathMatrix>(this);
}

bool MathMatrix::isCalculated() const {
  for (const auto& e : deferredValues_ ? entries_ : held())
    if (!e->isCalculated()) return false;
  return true;
}

Ref<MathMatrix> MathMatrix::undo() { return Ref<MathMatrix>(this); }

// ---- equality and order

bool MathMatrix::isKindOfReceiverClass(const ns::Object* o) const {
  // True for the receiver's class and its subclasses, false for null and for a mere superclass.
  return o && o->isKindOfClass(classObject());
}

bool MathMatrix::isEqual(const ns::Object* other) const {
  if (other == this) return true;
  if (!isKindOfReceiverClass(other)) return false;
  const auto& m = static_cast<const MathMatrix&>(*other);
  if (hasCoefficients() != m.hasCoefficients()) return false;
  if (myValue != m.myValue) return false;
  if (!hasCoefficients()) return true;
  if (held().size() != m.held().size()) return false;
  const std::uint64_t size = held().size();
  // Entries are compared in the order seen, so a transposed matrix can equal one that is stored
  // the other way round.
  for (std::uint64_t k = 0; k < size; ++k)
    if (!matrixAt(k)->isEqual(m.matrixAt(k))) return false;
  return true;
}

std::size_t MathMatrix::hash() const {
  const std::uint64_t n = hasCoefficients() ? heldCount() : 0;
  // The contributions are added, which makes their order irrelevant. That is needed because
  // isEqual ignores how the entries are stored, and equal matrices must hash alike.
  std::uint64_t h = n;
  // Values kept for scalar entries hash as those entries would.
  if (n > 0 && deferredValues_)
    for (std::uint64_t s = 0; s < n; ++s) h += valueHash(deferredValues_[s]);
  else if (n > 0)
    for (const auto& e : held()) h += e->hash();
  h += valueHash(myValue);
  // Folds a sum that has outgrown 32 bits back into them: 4294967296 becomes 1.
  if (h >= (1ull << 32)) h %= 0xFFFFFFFFull;
  return static_cast<std::size_t>(h);
}

namespace {
int sign(std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; }
}  // namespace

std::int64_t MathMatrix::compareTo(const ns::Object* other) const {
  const auto* m = ns::as<MathMatrix>(other);
  if (!m) {
    // Objects of other kinds go after all matrices.
    return -1;
  }
  // Matrices of different tiers are settled here, so compareWithinTier meets two of the same tier.
  const int t1 = orderTier();
  const int t2 = m->orderTier();
  if (t1 != t2) return t1 < t2 ? -1 : 1;
  return compareWithinTier(*m);
}

int MathMatrix::compareWithinTier(const MathMatrix& m) const {
  // A matrix without an array goes before one with an array. Two with arrays are ordered by entry
  // count first and then by the first entry that differs, read in the order seen.
  if (myHasArray != m.myHasArray) return myHasArray ? 1 : -1;
  // std::weak_order places NaN as well and treats -0.0 and 0.0 as equivalent; with plain < a NaN
  // would have no definite place.
  if (!myHasArray) return sign(std::weak_order(myValue, m.myValue));
  if (held().size() != m.held().size()) return held().size() < m.held().size() ? -1 : 1;
  const std::uint64_t size = held().size();
  for (std::uint64_t k = 0; k < size; ++k) {
    const MathMatrix* a = matrixAt(k);
    const MathMatrix* b = m.matrixAt(k);
    if (!a || !b) {
      // A missing entry goes before one that is there.
      if (a != b) return a ? 1 : -1;
      continue;
    }
    if (const auto c = a->compareTo(b)) return static_cast<int>(c);
  }
  return 0;
}

namespace {
bool classNameAbove(const ns::Object& a, const ns::Object* b, bool larger) {
  // Null takes part as an empty class name.
  const int c = a.className().compare(b ? b->className() : std::string());
  return larger ? c > 0 : c < 0;
}
}  // namespace

bool MathMatrix::strictlyAbove(const ns::Object* other, bool larger) const {
  if (isKindOfReceiverClass(other)) {
    const auto& m = static_cast<const MathMatrix&>(*other);
    if (!myHasArray && !m.myHasArray) return larger ? myValue > m.myValue : myValue < m.myValue;
    if (myHasArray && m.myHasArray && held().size() == m.held().size()) {
      // Each pair of entries has to satisfy the relation, so this is no sorting order: (3, 1) is
      // neither larger nor smaller than (2, 2).
      for (std::uint64_t k = 0; k < held().size(); ++k) {
        const MathMatrix* e = matrixAt(k);
        if (!e || !(larger ? e->largerThan(m.matrixAt(k)) : e->smallerThan(m.matrixAt(k))))
          return false;
      }
      return true;
    }
  }
  // Objects that cannot be compared by content are ranked by class name; with the same name both
  // directions answer false.
  return classNameAbove(*this, other, larger);
}

bool MathMatrix::weaklyAbove(const ns::Object* other, bool larger) const {
  // The fallback where contents cannot be compared. The std function objects order unrelated
  // pointers consistently, which the built-in operators do not promise. The outcome depends on
  // addresses, so it can differ between runs.
  const bool identityOrder = larger ? std::greater_equal<const void*>()(this, other)
                                    : std::less_equal<const void*>()(this, other);
  if (!isKindOfReceiverClass(other)) return identityOrder;
  const auto& m = static_cast<const MathMatrix&>(*other);
  if (myHasArray != m.myHasArray) return identityOrder;
  if (!myHasArray) return larger ? myValue >= m.myValue : myValue <= m.myValue;
  const bool sameSize =
      larger ? myRows == m.rows() && myCols == m.columns() : held().size() == m.held().size();
  if (!sameSize) return identityOrder;
  for (std::uint64_t k = 0; k < held().size(); ++k) {
    const MathMatrix* e = matrixAt(k);
    const MathMatrix* f = m.matrixAt(k);
    if (!e || !(larger ? e->largerEqualThan(f) : e->smallerEqualThan(f))) return false;
  }
  return true;
}

bool MathMatrix::largerThan(const ns::Object* other) const { return strictlyAbove(other, true); }
bool MathMatrix::smallerThan(const ns::Object* other) const { return strictlyAbove(other, false); }
bool MathMatrix::smallerEqualThan(const ns::Object* other) const {
  return weaklyAbove(other, false);
}
bool MathMatrix::largerEqualThan(const ns::Object* other) const { return weaklyAbove(other, true); }

// ---- archive

void MathMatrix::encodeWithCoder(ns::Coder& coder) const {
  // The flags are archived as single bytes, and initWithCoder reads them back into variables of
  // the same width.
  const std::int8_t transposed = myTransposed ? 1 : 0;
  const std::int8_t regular = myRegular ? 1 : 0;
  ns::Class* cls = myCoeffClass;
  coder.encodeValues("IIdcc#", &myRows, &myCols, &myValue, &transposed, &regular, &cls);
  // Kept alive with the matrix: the archiver tells objects apart by address.
  myArchivedEntries = coefficients();
  coder.encodeObject(myArchivedEntries.get());
}

Ref<ns::Object> MathMatrix::initWithCoder(ns::Coder& coder) {
  const std::int64_t version = coder.versionForClassName("MathMatrix");
  std::int8_t transposed = 0;
  std::int8_t regular = 1;
  ns::Class* cls = &MathMatrix::staticClass();
  // The shape read below is not that of values kept so far.
  discardEntries();
  // Archives of version 0 lack the regular flag and the coefficient class, so the values set
  // above, regular and MathMatrix, remain in force.
  if (version >= 1) {
    coder.decodeValues("IIdcc#", &myRows, &myCols, &myValue, &transposed, &regular, &cls);
  } else {
    coder.decodeValues("IIdc", &myRows, &myCols, &myValue, &transposed);
  }
  myTransposed = transposed != 0;
  myRegular = regular != 0;
  // A class that is missing or not derived from MathMatrix is replaced, because newEntry relies on
  // getting matrices.
  myCoeffClass =
      cls && cls->isSubclassOf(MathMatrix::staticClass()) ? cls : &MathMatrix::staticClass();
  Ref<ns::Object> entries = coder.decodeObject();
  discardEntries();
  // No archived array means a matrix of shape and value alone.
  if (!entries) return Ref<ns::Object>(this);
  auto* array = ns::as<ns::Array>(entries.get());
  if (!array)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency,
                         "matrix entries archived as " + entries->className());
  // Fewer entries than places are accepted, more are not: a 2 by 2 matrix with five entries
  // raises.
  if (array->count() > static_cast<std::uint64_t>(myRows) * myCols)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency,
                         "more matrix entries than rows times columns");
  // setCoefficients raises InvalidArgumentException for an entry that is no matrix; it is raised
  // again under the archive's name, so that a reader meets the same exception as for the faults
  // above.
  try {
    if (array->count() > 0) setCoefficients(array);
  } catch (const ns::Exception& e) {
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, e.reason());
  }
  return Ref<ns::Object>(this);
}
