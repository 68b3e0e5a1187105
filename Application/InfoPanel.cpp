// The coordinator's Info panel, the program's "About": its name, version and
// what it is for, closed by its button or Escape.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"

NS_REGISTER_NIB("OmbrinoApp", ns::NibRegistry::BundleKind::Application, "Info",
                [](ns::NibLoading& nib) {
                  auto panel = ns::make<ns::Window>();
                  panel->setTitle("About Ombrino");
                  auto* layout = static_cast<QBoxLayout*>(panel->contentView()->layout());
                  auto* name = new QLabel("<b>Ombrino</b> " TQ_VERSION);
                  name->setObjectName("name");
                  layout->addWidget(name);
                  layout->addWidget(new QLabel(
                      "A workbench for the analysis and the expressive performance of scores."));
                  auto* ok = new QPushButton("OK");
                  layout->addWidget(ok, 0, Qt::AlignRight);
                  ns::Window* window = panel.get();
                  QObject::connect(ok, &QPushButton::clicked, ok, [window] { window->orderOut(); });
                  window->setCancelAction([window] { window->orderOut(); });
                  nib.addTopLevelObject(window);
                  return nib.connect(nib.owner(), "infoPanel", window);
                })
