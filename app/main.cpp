// Start-up: the application object, Qt's own Chinese translations, the
// visual style (a failure is shown and start-up goes on with the default
// look), the main window, the event loop. Nothing is opened until the user chooses a database; closing the
// window ends the program, and the connection closes with the window.
#include <QApplication>

#include "app/QtDialogs.h"
#include "app/Translations.h"
#include "app/VisualStyle.h"
#include "app/MainWindow.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  app::InstallQtChinese(application);
  // Dialogs built outside the window (the input prompt, message boxes)
  // need the Chinese captions too.
  QApplication::setFont(app::WindowFont(11));

  app::QtDialogs dialogs;
  app::TryApplyVisualStyle(application, dialogs);

  // The one top-level window: it carries the taskbar entry.
  app::TForm1 form(dialogs);
  form.show();
  return application.exec();
}
