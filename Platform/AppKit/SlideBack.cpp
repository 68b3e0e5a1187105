/*
 * Shows the image in a frameless window of its own and returns at once, while the event loop moves
 * the window to its goal and closes it.
 */
#include "Platform/AppKit/SlideBack.h"

#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>

namespace ns {

namespace {
constexpr int SlideMs = 200;
}

void slideImageBack(const Image& image, Point from, Point to) {
  auto* ghost = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
  ghost->setAttribute(Qt::WA_DeleteOnClose);
  ghost->setObjectName("slideBack");
  ghost->setPixmap(image.pixmap());
  ghost->move(static_cast<int>(from.x), static_cast<int>(from.y));
  ghost->show();
  // No start value is set, so the slide begins where move() put the label. As the label's child,
  // the animation is deleted with it on close.
  auto* slide = new QPropertyAnimation(ghost, "pos", ghost);
  slide->setDuration(SlideMs);
  slide->setEndValue(QPoint(static_cast<int>(to.x), static_cast<int>(to.y)));
  QObject::connect(slide, &QPropertyAnimation::finished, ghost, &QWidget::close);
  slide->start();
}

}  // namespace ns
