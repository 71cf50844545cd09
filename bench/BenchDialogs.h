// The window's questions answered for the benches that drive the real
// window: the database to open, the file to save (none: the save dialog is
// cancelled), messages printed to stderr, progress shown nowhere.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "app/Dialogs.h"

class BenchDialogs final : public app::Dialogs {
public:
  QString openPath;
  std::optional<QString> savePath;
  app::MsgResult messageBox(QWidget*, const QString&, const QString& text, app::MsgIcon, app::MsgButtons) override {
    std::fprintf(stderr, "message: %s\n", text.toStdString().c_str());
    return app::MsgResult::Ok;
  }
  std::optional<QString> openFileName(QWidget*) override { return openPath; }
  std::optional<QString> saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
    return savePath;
  }
  bool inputPrompt(const QString&, const QString&, QString&, QChar) override { return false; }
  std::unique_ptr<app::ProgressDialog> progressDialog(QWidget*, const QString&, std::function<void()>) override {
    struct Silent final : app::ProgressDialog {
      void setProgress(std::int64_t, std::int64_t, std::int64_t) override {}
      void setCancelling() override {}
      void setFinishing() override {}
    };
    return std::make_unique<Silent>();
  }
  bool openUrl(const QString&) override { return false; }
};
