/*
 * Multiplies two matrices whose entries may be matrices themselves. Sizes are checked first, then
 * shape and value are set, and explicit entries are built only if an operand has some. Each entry
 * product goes back through productWith, so nested blocks repeat the whole procedure one level
 * down.
 */
#include "Frameworks/Ombrette/Matrix/ProductMatrix.h"

#include "Frameworks/Ombrette/Matrix/SumMatrix.h"

NS_REGISTER_CLASS(ProductMatrix, BinaryMatrixOperator, 0)

using ns::Ref;

BinaryMatrixOperator* ProductMatrix::doCustomCalculation() {
  if (settledWithoutBothOperands()) return this;
  const Ref<MathMatrix> p = myLeftOperand;
  const Ref<MathMatrix> q = myRightOperand;
  const bool withEntries = p->hasCoefficients() || q->hasCoefficients();
  // A product too large to hold is refused before the receiver changes.
  if (withEntries && p->columns() == q->rows()) {
    entryCountOf(p->rows(), q->columns());
    // An operand without entries is undressed into explicit ones further down, so its own size
    // must be allowed too.
    for (const MathMatrix* m : {p.get(), q.get()})
      if (!m->hasCoefficients()) entryCountOf(m->rows(), m->columns());
  }
  const bool transposed = myTransposed;
  myTransposed = false;
  discardEntries();
  setCalculated(false);
  if (p->columns() == q->rows()) {
    // A 2 by 3 operand of value 2 and a 3 by 4 operand of value 5 give a 2 by 4 product of value 5
    // * (3 * 2) = 30.
    myRows = p->rows();
    myCols = q->columns();
    // The value is the product's own, a sum over the inner size, so that a
    // product without entries has the value of each explicit entry.
    myValue = q->doubleValue() * (p->columns() * p->doubleValue());
    setCalculated(true);
    if (withEntries) {
      const Ref<MathMatrix> pp = p->hasCoefficients() ? p : p->undress();
      const Ref<MathMatrix> qq = q->hasCoefficients() ? q : q->undress();
      Entries products;
      products.reserve(entryCountOf(myRows, myCols));
      bool failed = false;
      for (std::uint32_t i = 1; i <= myRows && !failed; ++i) {
        for (std::uint32_t j = 1; j <= myCols && !failed; ++j) {
          Ref<MathMatrix> partial;
          for (std::uint32_t k = 1; k <= q->rows(); ++k) {
            MathMatrix* a = pp->matrixAt(i, k);
            MathMatrix* b = qq->matrixAt(k, j);
            if (!a || !b) {
              failed = true;
              break;
            }
            // The order of a and b matters, since blocks need not commute.
            Ref<MathMatrix> term = a->productWith(b);
            auto sum = ns::make<SumMatrix>();
            // In the first round partial is null and the sum is just a copy of the term.
            sum->initWithOperands(partial.get(), term.get());
            sum->calculate();
            partial = sum;
          }
          // An inner size of zero leaves partial null and also counts as a failure.
          if (!partial || !partial->isCalculated())
            failed = true;
          else
            products.push_back(std::move(partial));
        }
      }
      if (failed) {
        // A failed entry fails the product.
        setCalculated(false);
      } else {
        setCoefficients(std::move(products));
      }
    }
  }
  myTransposed = transposed;
  return this;
}
