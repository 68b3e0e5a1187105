#pragma once
// Printing a view: the print panel (through the panel service, so tests
// answer it) chooses a printer or a PDF file, and the view's widget is drawn
// onto one page, scaled to fit. A cancel prints nothing; a print that cannot
// start or write is reported (alert and log), never taken as done.

#include <string>

#include "Platform/AppKit/View.h"

namespace ns {

// Whether the view, or the widget, was printed.
bool printView(const View& view, const std::string& jobName);
bool printWidget(QWidget* widget, const std::string& jobName);

}  // namespace ns
