// Qt's own Chinese translations, so that the standard dialogs (the file
// dialog, message box buttons) speak Chinese like the rest of the window.
// Debian ships them in qt6-translations-l10n.
#pragma once

class QCoreApplication;

namespace app {

// Loads Qt's Chinese (China) translations from Qt's translations folder and
// installs them on application, which owns them. False when they are not
// installed: the standard texts then stay in English.
bool InstallQtChinese(QCoreApplication& application);

}  // namespace app
