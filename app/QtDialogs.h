// The program's Dialogs: Qt's message boxes and file dialogs, the input
// prompt of InputPrompt.h, a progress window and the desktop's URL handler.
#pragma once

#include "app/Dialogs.h"

namespace app {

class QtDialogs final : public Dialogs {
public:
  MsgResult messageBox(QWidget* owner, const QString& caption, const QString& text, MsgIcon icon,
                       MsgButtons buttons) override;
  std::optional<QString> openFileName(QWidget* owner) override;
  std::optional<QString> saveFileName(QWidget* owner, const QString& filter,
                                      const QString& defaultSuffix,
                                      const QString& initialName) override;
  bool inputPrompt(const QString& caption, const QString& prompt, QString& value,
                   QChar mask) override;
  std::unique_ptr<ProgressDialog> progressDialog(QWidget* owner, const QString& caption,
                                                 std::function<void()> onCancel) override;
  bool openUrl(const QString& url) override;
};

}  // namespace app
