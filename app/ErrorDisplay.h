// How the window shows errors, in one place for each of its styles:
// - the default error display, for every command that lets its errors
//   through: an error icon, an OK button, the application's title, and the
//   error's message with a full stop added by the rule below;
// - the "异常类名称:" box of the open command and the information page;
// - ShowMessage, the plain box with an OK button that both of the above and
//   a few commands use for their own texts.
// Passing over an error silently needs no helper.
#pragma once

#include <exception>

#include <QString>

class QWidget;

namespace app {

class Dialogs;

struct ErrorInfo {
  QString kindName;
  QString message;
};

// The kind name and message of an error: the database layer's own kinds
// (ESQLiteNativeException, EDALException), EOutOfMemory for an exhausted
// allocation, Exception for any other error.
ErrorInfo DescribeError(std::exception_ptr error);

// The application's title from the program file's path: the name without
// its folder, cut at its first full stop, every character after the first
// in lower case.
QString ApplicationTitleFor(const QString& programPath);
// The title of the running program.
QString ApplicationTitle();

// The message with a full stop appended when its last character sorts after
// the full stop ("." itself, "!", ")" and an empty text get none).
QString DefaultErrorText(const QString& message);

// "异常类名称:" + kind + CR LF + "异常信息:" + message.
QString ExceptionBoxText(const ErrorInfo& info);

void ShowMessage(Dialogs& dialogs, QWidget* owner, const QString& text);
// Whether the error is the user's cancel of long work (dbaccess::WorkCancelled),
// which the two displays below pass over without a message.
bool IsCancel(std::exception_ptr error);
void ShowDefaultError(Dialogs& dialogs, QWidget* owner, std::exception_ptr error);
void ShowExceptionBox(Dialogs& dialogs, QWidget* owner, std::exception_ptr error);

}  // namespace app
