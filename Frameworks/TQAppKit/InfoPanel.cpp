#include "Frameworks/TQAppKit/InfoPanel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

ns::Ref<ns::Window> makeInfoPanel(const std::string& title, const std::string& name,
                                  const std::string& version, const std::string& about) {
  auto panel = ns::make<ns::Window>();
  panel->setTitle(title);
  auto* layout = static_cast<QBoxLayout*>(panel->contentView()->layout());
  auto* heading = new QLabel("<b>" + QString::fromStdString(name).toHtmlEscaped() + "</b> " +
                             QString::fromStdString(version).toHtmlEscaped());
  heading->setObjectName("name");
  layout->addWidget(heading);
  if (!about.empty()) {
    auto* text = new QLabel(QString::fromStdString(about));
    text->setWordWrap(true);
    layout->addWidget(text);
  }
  auto* ok = new QPushButton("OK");
  layout->addWidget(ok, 0, Qt::AlignRight);
  panel->contentView()->setMinimumWidth(320);
  ns::Window* window = panel.get();
  QObject::connect(ok, &QPushButton::clicked, ok, [window] { window->orderOut(); });
  window->setCancelAction([window] { window->orderOut(); });
  return panel;
}
