// The window's one road to the user outside its own controls: message
// boxes, the file dialogs, the input prompt, the progress dialog of long
// work and the shell's default action on a link. TForm1 asks only through this interface, so that the program
// runs on the Qt implementation (QtDialogs) and the tests answer every
// question from a script while driving the real window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QChar>
#include <QString>

class QWidget;

namespace app {

enum class MsgIcon { None, Error, Question };
enum class MsgButtons { Ok, OkCancel };
enum class MsgResult { Ok, Cancel };

// The modal progress dialog of long work (see LongWork.h); closed when
// released.
class ProgressDialog {
public:
  virtual ~ProgressDialog() = default;
  // done of total units after elapsedMs milliseconds; total 0 shows an
  // indeterminate bar.
  virtual void setProgress(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) = 0;
  // The work is stopping after a cancel: the dialog says so and offers no
  // second cancel.
  virtual void setCancelling() = 0;
  // The work has passed the point where it could be undone and goes on to
  // its end: the dialog says "正在完成，无法取消" and its cancel button is
  // disabled.
  virtual void setFinishing() = 0;
};

class Dialogs {
public:
  virtual ~Dialogs() = default;

  // A modal message box owned by owner (null: by the application). Every
  // way of closing it other than the OK button answers Cancel. text is
  // passed exactly as the command built it (line breaks as "\r\n").
  virtual MsgResult messageBox(QWidget* owner, const QString& caption, const QString& text,
                               MsgIcon icon, MsgButtons buttons) = 0;

  // The open-file dialog OpenDialog1: all files shown, no filter. The
  // chosen file's full path, or nothing when the user cancels.
  virtual std::optional<QString> openFileName(QWidget* owner) = 0;

  // The save dialog SaveDialog1: filter in Qt's form ("xls (*.xls)"), the
  // suffix added to a name typed without one, the name offered first.
  virtual std::optional<QString> saveFileName(QWidget* owner, const QString& filter,
                                              const QString& defaultSuffix,
                                              const QString& initialName) = 0;

  // ShowInputPrompt: true on OK only, and then value holds the typed text;
  // otherwise value is left as it was. mask 'n' shows the text in the clear.
  virtual bool inputPrompt(const QString& caption, const QString& prompt, QString& value,
                           QChar mask) = 0;

  // Shows a modal progress dialog with a cancel button over owner; it blocks
  // every other window of the program while it is shown. onCancel runs on
  // this thread when the user cancels (the button, Escape, closing it).
  virtual std::unique_ptr<ProgressDialog> progressDialog(QWidget* owner, const QString& caption,
                                                         std::function<void()> onCancel) = 0;

  // Hands a link to the desktop's default action (a web page opens in the
  // browser); false when the desktop could not start anything for it.
  virtual bool openUrl(const QString& url) = 0;
};

}  // namespace app
