// Dialogs for tests: every question the window asks is recorded and
// answered from a script. A message box without a scripted answer is
// answered OK; a file dialog or prompt without one is a test failure and
// is answered Cancel.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/Dialogs.h"

namespace apptest {

struct DialogCall {
  enum Kind { Message, OpenFile, SaveFile, Prompt, Url };
  Kind kind;
  QString caption;  // message caption, prompt caption
  QString text;     // message text, prompt hint line, url
  app::MsgIcon icon = app::MsgIcon::None;
  app::MsgButtons buttons = app::MsgButtons::Ok;
  QString value;    // the prompt's initial text
  QChar mask;
};

class ScriptedDialogs final : public app::Dialogs {
public:
  // The next file dialog answers path, or is cancelled (nullopt).
  void answerFile(std::optional<QString> path) { m_files.push_back(std::move(path)); }
  // The next prompt answers OK with typed, or is cancelled (nullopt).
  void answerPrompt(std::optional<QString> typed) { m_prompts.push_back(std::move(typed)); }
  void answerMessage(app::MsgResult result) { m_messages.push_back(result); }

  std::vector<DialogCall> calls;

  // The calls of one kind, in order.
  std::vector<DialogCall> callsOf(DialogCall::Kind kind) const {
    std::vector<DialogCall> out;
    for (const DialogCall& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }

  // Every scripted answer was used.
  bool scriptUsed() const { return m_files.empty() && m_prompts.empty() && m_messages.empty(); }

  app::MsgResult messageBox(QWidget*, const QString& caption, const QString& text,
                            app::MsgIcon icon, app::MsgButtons buttons) override {
    calls.push_back({DialogCall::Message, caption, text, icon, buttons, {}, {}});
    if (m_messages.empty()) return app::MsgResult::Ok;
    const app::MsgResult r = m_messages.front();
    m_messages.pop_front();
    return r;
  }

  std::optional<QString> openFileName(QWidget*) override {
    calls.push_back({DialogCall::OpenFile, {}, {}, {}, {}, {}, {}});
    return next(m_files, "open-file dialog");
  }

  std::optional<QString> saveFileName(QWidget*, const QString& filter, const QString&,
                                      const QString& initialName) override {
    calls.push_back({DialogCall::SaveFile, {}, filter, {}, {}, initialName, {}});
    return next(m_files, "save dialog");
  }

  bool inputPrompt(const QString& caption, const QString& prompt, QString& value,
                   QChar mask) override {
    calls.push_back({DialogCall::Prompt, caption, prompt, {}, {}, value, mask});
    std::optional<QString> typed = next(m_prompts, "input prompt");
    if (!typed) return false;
    value = *typed;
    return true;
  }

  void openUrl(const QString& url) override {
    calls.push_back({DialogCall::Url, {}, url, {}, {}, {}, {}});
  }

private:
  static std::optional<QString> next(std::deque<std::optional<QString>>& queue, const char* what) {
    if (queue.empty()) {
      ADD_FAILURE() << "unexpected " << what;
      return std::nullopt;
    }
    // Moved out as a plain QString: GCC 12 warns, wrongly, that a moved
    // std::optional<QString> may be uninitialised.
    const bool answered = queue.front().has_value();
    QString text = answered ? std::move(*queue.front()) : QString();
    queue.pop_front();
    if (!answered) return std::nullopt;
    return text;
  }

  std::deque<std::optional<QString>> m_files;
  std::deque<std::optional<QString>> m_prompts;
  std::deque<app::MsgResult> m_messages;
};

}  // namespace apptest
