#include "app/VisualStyle.h"

#include <stdexcept>

#include <QApplication>
#include <QFile>

#include "app/ErrorDisplay.h"

// The resource lives in a static library: its initialiser must be named, or
// the linker leaves it out. Q_INIT_RESOURCE works only outside a namespace.
static void initStyleResource() { Q_INIT_RESOURCE(sapphire_kamri); }

namespace app {

QFont WindowFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Zen Hei")});
  font.setPixelSize(pixelSize);
  return font;
}

QString VisualStyleResource() { return QStringLiteral(":/UISTYLE/SAPPHIREKAMRI"); }

void ApplyVisualStyle(QApplication& application, const QString& path) {
  initStyleResource();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Resource " + path.toStdString() + " not found");
  application.setStyleSheet(QString::fromUtf8(file.readAll()));
}

bool TryApplyVisualStyle(QApplication& application, Dialogs& dialogs, const QString& path) {
  try {
    ApplyVisualStyle(application, path);
    return true;
  } catch (...) {
    ShowDefaultError(dialogs, nullptr, std::current_exception());
    return false;
  }
}

}  // namespace app
