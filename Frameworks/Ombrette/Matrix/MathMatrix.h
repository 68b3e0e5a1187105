#pragma once
// A reference-counted matrix whose entries are matrices, so that matrices
// nest (a matrix of events, a matrix of matrices). A matrix without entries
// is a scalar: its value alone; one of another shape stands for a matrix all
// of whose entries equal its value wherever it is expanded.
//
// Rows and columns are numbered from 1 as seen (transposition applied). A
// running index numbers the entries from 0 in row order as seen; a storage
// index numbers them in the order of the entry array. Indices out of range
// are ns::NotFound; lookups with it answer nothing, replacements do nothing.
//
// Entries are shared by reference: copy and setToMatrix share them, clone
// and setToCopyOfMatrix duplicate them recursively. A subclass may keep
// scalar entries as plain values; their objects are made when anything
// first reads the entries, so callers see the same matrix either way. Arithmetic answers lazy
// operator matrices (calculated at once, keeping their operands); the X
// operations answer plain, independent results or nothing.
//
// A product's value is left value x right value x the inner size, with or
// without entries: without them it is the value of each entry of the
// explicit product.
//
// Bad input is refused without raising (false, nothing, 0 or -1), with two
// exceptions, both NSInvalidArgumentException: entries that are not
// matrices, and making the explicit entries of a shape of more than
// MaxEntryCount (a with-entries initialiser, an identity or elementary
// matrix, convertToRealMatrix, undressing, a product with entries). Those
// raise before anything changes, so the matrix stays as it was and usable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Frameworks/TQFoundation/Ordering.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Number.h"

class MathMatrix : public TqRefCountObject, public Ordering {
  NS_CLASS(MathMatrix)
 public:
  using Entries = std::vector<ns::Ref<MathMatrix>>;

  // 1x1, value 1.0, no entries, entry class MathMatrix, not transposed, regular.
  MathMatrix() = default;
  // Results computed from existing matrices are handed back without ownership.
  static bool newRetainScheme() { return true; }

  // Creation. Sizes of 0 or less keep 1.
  virtual MathMatrix* initRowsColsAndValueWithCoefficients(std::int32_t rows, std::int32_t cols,
                                                           double value, bool withCoefficients);
  virtual MathMatrix* initIdentityMatrixOfWidth(std::int32_t n);
  virtual MathMatrix* initElementaryMatrixWithRowsColsAndValueAtRowCol(std::int32_t rows,
                                                                       std::int32_t cols, double x,
                                                                       std::int32_t i,
                                                                       std::int32_t j);

  // Copies: copy shares the entries, clone duplicates them recursively.
  ns::Ref<ns::Object> copy() const override;
  ns::Ref<MathMatrix> copyMatrix() const;
  virtual ns::Ref<MathMatrix> clone() const;

  // Replaces the entry array (null drops it).
  void setCoefficients(const ns::Array* coefficients);
  void setCoefficients(Entries entries);
  // The entry array as a platform array, null when there is none.
  ns::Ref<ns::Array> coefficients() const;
  const Entries& entries() const { return held(); }
  // The entry array holds exactly rows x columns entries.
  bool hasCoefficients() const;
  // An entry array exists at all (complete or not).
  bool hasEntryArray() const { return myHasArray; }

  // Ignored unless m is a MathMatrix: drops the entries and takes m's shape,
  // transposition and value.
  virtual void setToEmptyCopyOfMatrix(const ns::Object* m);
  // Empty copy of m, then m's entries shared (setToMatrix) or cloned.
  virtual void setToMatrix(const ns::Object* m);
  virtual void setToCopyOfMatrix(const ns::Object* m);
  // Makes explicit entries, each equal to the value, when there are none.
  // Raises for a shape of more than MaxEntryCount entries.
  void convertToRealMatrix();
  // Every entry is an object of its own: a matrix with more entries would
  // not fit in memory, so making them raises instead.
  static constexpr std::uint64_t MaxEntryCount = std::uint64_t{1} << 26;
  // rows x columns, raising when that exceeds MaxEntryCount.
  static std::uint64_t entryCountOf(std::uint64_t rows, std::uint64_t columns);
  void convertToIdentityMatrixOfWidth(std::int32_t n);
  void convertToElementaryMatrixWithValueAt(double x, std::int32_t i, std::int32_t j);

  // The class of newly made entries; settable only while there are no entries.
  void setCoeffClass(ns::Class* cls);
  ns::Class* coeffClass() const { return myCoeffClass; }

  void setDoubleValue(double v) { myValue = v; }
  double doubleValue() const { return myValue; }
  void takeDoubleValueFrom(ns::Object* sender);
  // Without entries the value; otherwise the entry's value. Out of range: nothing.
  void setDoubleValueAt(double v, std::int32_t row, std::int32_t col);
  void setDoubleValueAt(double v, std::uint32_t k);
  // The entry's value; 0 when there is no such entry.
  double doubleValueAt(std::int32_t row, std::int32_t col) const;
  double doubleValueAt(std::uint32_t k) const;
  ns::Ref<ns::Number> numberAt(std::int32_t row, std::int32_t col) const;
  // The values of all entries by running index.
  std::vector<double> doubleValuePtr() const;

  std::uint32_t rows() const { return myTransposed ? myCols : myRows; }
  std::uint32_t columns() const { return myTransposed ? myRows : myCols; }
  void setRows(std::uint32_t n) { modifyRowsTo(n); }
  void setColumns(std::uint32_t n) { modifyColsTo(n); }
  void getNumberOfRowsColumns(std::int64_t* rowCount, std::int64_t* colCount) const;

  // Index arithmetic (see the header comment).
  std::uint64_t indexAt(std::uint64_t row, std::uint64_t col) const;
  std::uint64_t index(std::uint64_t k) const;
  std::uint64_t transIndex(std::uint64_t k) const;
  std::uint64_t rowOfIndex(std::uint64_t k) const;
  std::uint64_t colOfIndex(std::uint64_t k) const;
  void getRowAndColOfIndex(std::uint64_t* row, std::uint64_t* col, std::uint64_t k) const;

  MathMatrix* matrixAt(std::uint64_t row, std::uint64_t col) const;
  MathMatrix* matrixAt(std::uint64_t k) const;
  // Position of that very object among the entries; NotFound when absent.
  void getRowAndColOfMatrix(std::uint64_t* row, std::uint64_t* col, const MathMatrix* m) const;
  // False unless m is of the entry class; makes entries when missing.
  bool putMatrixAt(MathMatrix* m, std::uint64_t row, std::uint64_t col);
  bool putMatrixAt(MathMatrix* m, std::uint64_t k);
  bool replaceMatrixAtWith(std::uint64_t row, std::uint64_t col, MathMatrix* m) {
    return putMatrixAt(m, row, col);
  }
  bool replaceMatrixAtWith(std::uint64_t k, MathMatrix* m) { return putMatrixAt(m, k); }

  // Shape. Column operations are the row operations seen transposed.
  void transpose() { myTransposed = !myTransposed; }
  bool isTransposed() const { return myTransposed; }
  void addRow();
  void insertRow(std::int64_t r);
  virtual bool insertRowAt(const MathMatrix* row, std::int64_t r);
  virtual bool removeRowAt(std::int64_t r);
  void modifyRowsTo(std::uint32_t n);
  void addColumn();
  void insertColumn(std::int64_t c);
  bool insertColAt(MathMatrix* col, std::int64_t c);
  bool removeColAt(std::int64_t c);
  void modifyColsTo(std::uint32_t n);

  // Sub-matrices; asCopy true clones, false copies. Selectors are texts of
  // '1' and '0' per row or column.
  std::optional<std::string> rowSelectorFromTo(std::int64_t from, std::int64_t to) const;
  std::optional<std::string> colSelectorFromTo(std::int64_t from, std::int64_t to) const;
  ns::Ref<MathMatrix> subMatrixOfRowSelAndColSelAsCopy(const std::optional<std::string>& rowSel,
                                                       const std::optional<std::string>& colSel,
                                                       bool asCopy) const;
  ns::Ref<MathMatrix> subMatrixFromToAsCopy(std::int64_t r1, std::int64_t c1, std::int64_t r2,
                                            std::int64_t c2, bool asCopy) const;
  ns::Ref<MathMatrix> rowMatrixAtAsCopy(std::int64_t r, bool asCopy) const;
  ns::Ref<MathMatrix> colMatrixAtAsCopy(std::int64_t c, bool asCopy) const;
  // The matrix without row j and column i.
  ns::Ref<MathMatrix> minorMatrixAtAsCopy(std::int64_t i, std::int64_t j, bool asCopy) const;
  ns::Ref<MathMatrix> minorMatrixAtAsCopy(std::uint64_t k, bool asCopy) const;

  // Determinant by cofactor expansion along column 1; 0 when not square.
  double determinant() const;
  // The cofactor of entry (j, i); 1 when there is no minor matrix.
  double minorAt(std::int64_t i, std::int64_t j) const;
  double minorAt(std::uint64_t k) const;
  // Size of the largest square sub-matrix with a non-zero determinant; -1
  // when not calculated or not numeric.
  std::int32_t rank() const;

  // Lazy operators, calculated before they are answered.
  ns::Ref<MathMatrix> scaleWith(double scalar) const;
  ns::Ref<MathMatrix> sumWith(const MathMatrix* m) const;
  ns::Ref<MathMatrix> differenceTo(const MathMatrix* m) const;
  ns::Ref<MathMatrix> productWith(const MathMatrix* m) const;
  ns::Ref<MathMatrix> powerOfExponent(std::int32_t n) const;
  ns::Ref<MathMatrix> taylorOfExponent(std::int32_t n) const;
  ns::Ref<MathMatrix> adjoint() const;
  ns::Ref<MathMatrix> inverse() const;
  ns::Ref<MathMatrix> affineDifference() const;
  ns::Ref<MathMatrix> undress() const;
  virtual ns::Ref<MathMatrix> strip() const;
  ns::Ref<MathMatrix> quadraticForm() const;

  // Independent results: the operator result emancipated and set into a new
  // instance of XresultClass; nothing when it is not calculated.
  virtual ns::Class& XresultClass() const;
  ns::Ref<MathMatrix> XscaleWith(double scalar) const;
  ns::Ref<MathMatrix> XsumWith(const MathMatrix* m) const;
  ns::Ref<MathMatrix> XdifferenceTo(const MathMatrix* m) const;
  virtual ns::Ref<MathMatrix> XproductWith(const MathMatrix* m) const;
  virtual ns::Ref<MathMatrix> XpowerOfExponent(std::int32_t n) const;
  virtual ns::Ref<MathMatrix> XtaylorOfExponent(std::int32_t n) const;
  virtual ns::Ref<MathMatrix> Xadjoint() const;
  virtual ns::Ref<MathMatrix> Xinverse() const;
  virtual ns::Ref<MathMatrix> XaffineDifference() const;
  virtual ns::Ref<MathMatrix> XquadraticForm() const;
  ns::Ref<MathMatrix> Xundress() const;
  ns::Ref<MathMatrix> Xstrip() const;
  ns::Ref<MathMatrix> xResultForMatrix(ns::Ref<MathMatrix> m) const;

  // Measures. euclideanValue is the squared norm (no square root).
  double euclideanValue() const;
  double stripEuclideanValue() const;
  double valueSum() const;
  double stripValueSum() const;
  bool isPositive() const;
  bool stripIsPositive() const;
  bool isZero() const;
  bool stripIsZero() const;
  bool isRegular() const { return myRegular; }
  bool isNumeric() const;
  bool hasNumericFormat() const;
  bool isWellDressed() const;

  // Sharing: a matrix is emancipated when no one else holds it or its entries.
  virtual bool isEmancipatedWithMaxRetainCount(std::uint32_t n) const;
  bool isEmancipated() const { return isEmancipatedWithMaxRetainCount(1); }
  bool isEmancipatedCoefficient() const { return isEmancipatedWithMaxRetainCount(1); }
  virtual ns::Ref<MathMatrix> emancipateWithMaxRetainCount(std::uint32_t n);
  ns::Ref<MathMatrix> emancipate() { return emancipateWithMaxRetainCount(1); }

  // Calculation hooks of the operators; plain matrices are calculated when
  // their entries are.
  virtual bool isCalculated() const;
  virtual void calculate() {}
  virtual ns::Ref<MathMatrix> undo();

  bool isEqual(const ns::Object* other) const override;
  std::size_t hash() const override;

  // The order. compareTo is a strict weak order over all matrices (fit for
  // sorting): scalars by value, matrices with entries by entry count, then
  // entry by entry; events after plain matrices (see MatrixEvent). The other
  // comparisons answer as their names say and may leave pairs incomparable.
  std::int64_t compareTo(const ns::Object* other) const override;
  bool equalTo(const ns::Object* other) const override { return isEqual(other); }
  bool largerThan(const ns::Object* other) const override;
  bool smallerThan(const ns::Object* other) const override;
  bool smallerEqualThan(const ns::Object* other) const override;
  bool largerEqualThan(const ns::Object* other) const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  // Sorting groups: plain matrices 0, events 1.
  virtual int orderTier() const { return 0; }
  // compareTo between two matrices of the same tier.
  virtual int compareWithinTier(const MathMatrix& m) const;
  // Copies every field of src into the receiver (entries shared); subclasses
  // extend it for their own fields.
  virtual void assignCopyOf(const MathMatrix& src);
  // Drops the entries, keeping an existing entry array (empty).
  void dropEntries();
  // Drops the entry array itself.
  void discardEntries() {
    dropEntries();
    myHasArray = false;
  }
  // A new instance of the entry class holding the value.
  ns::Ref<MathMatrix> newEntry(double value) const;
  // Rebuilds the entries for a new shape as seen; at(i, j) (0-based) gives each entry.
  template <class At>
  void reshapeSeen(std::uint32_t seenRows, std::uint32_t seenCols, At at);
  // The entry at a storage index, or null.
  MathMatrix* storedAt(std::uint64_t s) const {
    const Entries& e = held();
    return s < e.size() ? e[s].get() : nullptr;
  }
  // A subclass may keep its entries as plain values instead: rows x columns
  // scalars of class MathMatrix, stored in the subclass and pointed to here.
  // Their objects are made when something first needs them, through held().
  const Entries& held() const {
    if (deferredValues_) makeDeferredEntries();
    return entries_;
  }
  Entries& held() {
    if (deferredValues_) makeDeferredEntries();
    return entries_;
  }
  void deferEntriesTo(const double* values) {
    entries_.clear();
    deferredValues_ = values;
    myHasArray = true;
  }
  const double* deferredValues() const { return deferredValues_; }
  // The entry count without making deferred entries.
  std::uint64_t heldCount() const {
    return deferredValues_ ? static_cast<std::uint64_t>(myRows) * myCols : entries_.size();
  }
  // Multiplies the value and every nested entry in place.
  void scaleInPlace(double factor);
  bool isKindOfReceiverClass(const ns::Object* o) const;
  // largerThan (larger) or smallerThan; largerEqualThan or smallerEqualThan.
  bool strictlyAbove(const ns::Object* other, bool larger) const;
  bool weaklyAbove(const ns::Object* other, bool larger) const;

  std::uint32_t myRows = 1;
  std::uint32_t myCols = 1;
  double myValue = 1.0;
  bool myHasArray = false;
  ns::Class* myCoeffClass = &MathMatrix::staticClass();
  bool myTransposed = false;
  bool myRegular = true;
  // The entry array last written to an archive.
  mutable ns::Ref<ns::Array> myArchivedEntries;

 private:
  void makeDeferredEntries() const;

  mutable Entries entries_;
  mutable const double* deferredValues_ = nullptr;
};
