#include "Ombrettes/TonvelOmbrette/SpaceTitles.h"

#include "Frameworks/TQAppKit/TQTitledScrollView.h"

void setFunctionAndTonalityTitles(const ns::Matrix& matrix, const ns::Dictionary* space) {
  if (!space) return;
  TQTitledScrollView* view = tqTitledScrollView(matrix);
  if (auto* functions = ns::as<ns::Array>(space->objectForKey("Functions")))
    view->setVerticalTitles(functions);
  if (auto* tonalities = ns::as<ns::Array>(space->objectForKey("Tonalities")))
    view->setHorizontalTitles(tonalities);
}
