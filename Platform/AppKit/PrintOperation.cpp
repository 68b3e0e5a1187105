/*
 * Prints a widget as a single page, in steps that each end the job when they fail. The panel's
 * answer configures the printer, the painter scales the widget to the page, and ending the painter
 * completes the output before a PDF file is checked. Failures pass through failed(), which logs,
 * alerts and returns false; a cancel returns false silently.
 */
#include "Platform/AppKit/PrintOperation.h"

#include <QPainter>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Log.h"

namespace ns {

namespace {

bool failed(const std::string& jobName, const std::string& why) {
  const std::string message = "\"" + jobName + "\" could not be printed: " + why;
  log::error(message);
  runAlertPanel("Print", message, {"OK"});
  return false;
}

}  // namespace

bool printView(const View& view, const std::string& jobName) {
  return printWidget(view.widget(), jobName);
}

bool printWidget(QWidget* widget, const std::string& jobName) {
  if (!widget) return failed(jobName, "the view has no window contents");
  const std::optional<PrintDestination> to =
      PanelService::current().runPrintPanel({"Print", jobName});
  if (!to) return false;
  QPrinter printer;
  printer.setDocName(QString::fromStdString(jobName));
  if (!to->pdfFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(to->pdfFile));
  } else {
    printer.setPrinterName(QString::fromStdString(to->printerName));
  }
  if (!printer.isValid()) return failed(jobName, "the printer is not available");
  QPainter painter;
  if (!painter.begin(&printer)) return failed(jobName, "the output could not be opened");
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  // At least 1, so that an empty widget does not divide by zero. The smaller ratio keeps the
  // proportions: a 1200 x 800 widget on a 600 x 800 page gets min(0.5, 1) = 0.5 and covers 600 x
  // 400.
  const double w = std::max(1, widget->width()), h = std::max(1, widget->height());
  const double scale = std::min(page.width() / w, page.height() / h);
  painter.scale(scale, scale);
  widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  if (!painter.end()) return failed(jobName, "the output could not be written");
  if (!to->pdfFile.empty()) {
    std::error_code e;
    // With an error code file_size does not throw; a missing file sets e, so it counts as a
    // failure like an empty one.
    if (std::filesystem::file_size(to->pdfFile, e) == 0 || e)
      return failed(jobName, "nothing was written to " + to->pdfFile);
  }
  return true;
}

}  // namespace ns
