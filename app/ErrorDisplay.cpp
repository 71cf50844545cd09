/*
 * Turns a captured exception into a kind name and a message, derives the application's title from
 * the program's path, and builds the texts of the two error boxes. Each Show function gets its
 * text from these helpers and hands it to the Dialogs interface. Both error displays first check
 * for a user's cancel and stay silent on it.
 */
#include "app/ErrorDisplay.h"

#include <new>
#include <stdexcept>

#include <QCoreApplication>
#include <QFileInfo>

#include "app/Dialogs.h"
#include "dbaccess/DalError.h"
#include "dbaccess/WorkControl.h"

namespace app {

ErrorInfo DescribeError(std::exception_ptr error) {
  try {
    // A null error rethrows nothing and falls through to the "Unknown error" result below.
    if (error) std::rethrow_exception(error);
  } catch (const dbaccess::DalError& e) {
    return {QString::fromStdString(e.kindName()), QString::fromStdString(e.message())};
  } catch (const std::bad_alloc&) {
    return {QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory")};
  } catch (const std::exception& e) {
    return {QStringLiteral("Exception"), QString::fromUtf8(e.what())};
  } catch (...) {
  }
  return {QStringLiteral("Exception"), QStringLiteral("Unknown error")};
}

QString ApplicationTitleFor(const QString& programPath) {
  QString name = QFileInfo(programPath).fileName();
  // For example, "/opt/ABC.Tool.exe" gives "ABC.Tool.exe", is cut to "ABC", and becomes "Abc".
  const qsizetype dot = name.indexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
  return name;
}

QString ApplicationTitle() { return ApplicationTitleFor(QCoreApplication::applicationFilePath()); }

QString DefaultErrorText(const QString& message) {
  // The last UTF-16 unit is compared with '.' (0x2E). "Done" ends in 'e' and becomes "Done.", and
  // a text ending in "。" gets a full stop too. "Failed!" ends in '!' (0x21) and stays unchanged.
  if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
  return message;
}

QString ExceptionBoxText(const ErrorInfo& info) {
  return QStringLiteral("异常类名称:") + info.kindName + QStringLiteral("\r\n异常信息:") + info.message;
}

void ShowMessage(Dialogs& dialogs, QWidget* owner, const QString& text) {
  dialogs.messageBox(owner, ApplicationTitle(), text, MsgIcon::None, MsgButtons::Ok);
}

// Work the user cancelled is no error: nothing is shown for it.
bool IsCancel(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const dbaccess::WorkCancelled&) {
    return true;
  } catch (...) {
  }
  return false;
}

void ShowDefaultError(Dialogs& dialogs, QWidget* owner, std::exception_ptr error) {
  // IsCancel is false for a null error, so the default display still shows "Unknown error." for
  // it.
  if (IsCancel(error)) return;
  dialogs.messageBox(owner, ApplicationTitle(), DefaultErrorText(DescribeError(error).message),
                     MsgIcon::Error, MsgButtons::Ok);
}

void ShowExceptionBox(Dialogs& dialogs, QWidget* owner, std::exception_ptr error) {
  if (IsCancel(error)) return;
  ShowMessage(dialogs, owner, ExceptionBoxText(DescribeError(error)));
}

}  // namespace app
