// Dialogs for tests: every question the window asks is recorded and
// answered from a script. A message box without a scripted answer is
// answered OK; a file dialog or prompt without one is a test failure and
// is answered Cancel. A progress dialog records its updates and presses
// cancel at the first update that the scripted condition accepts; told that
// the work can no longer be cancelled, it can press cancel once more (a
// click that comes as the button goes away), which must change nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/Dialogs.h"

namespace apptest {

struct DialogCall {
  enum Kind { Message, OpenFile, SaveFile, Prompt, Url, Progress };
  Kind kind;
  QString caption;  // message caption, prompt caption, progress caption
  QString text;     // message text, prompt hint line, url
  app::MsgIcon icon = app::MsgIcon::None;
  app::MsgButtons buttons = app::MsgButtons::Ok;
  QString value;    // the prompt's initial text
  QChar mask;
};

// One update of a progress dialog.
struct ProgressUpdate {
  std::int64_t done;
  std::int64_t total;
  std::int64_t elapsedMs;
};

class ScriptedDialogs final : public app::Dialogs {
public:
  using CancelWhen = std::function<bool(const ProgressUpdate&)>;
  // The next progress dialogs press cancel at the first update for which
  // when returns true (each dialog once).
  void cancelProgressWhen(CancelWhen when) { m_cancelWhen = std::move(when); }

  // The next progress dialogs press cancel when told that the work is past
  // its commit.
  void cancelWhenFinishing(bool on) { m_cancelWhenFinishing = on; }

  // Every update of every progress dialog, in order; whether one is shown
  // now, how many were cancelled and how many said that the work could no
  // longer be cancelled.
  std::vector<ProgressUpdate> progressUpdates;
  bool progressShown = false;
  int progressCancels = 0;
  int progressFinishing = 0;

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

  std::unique_ptr<app::ProgressDialog> progressDialog(QWidget*, const QString& caption,
                                                      std::function<void()> onCancel) override {
    calls.push_back({DialogCall::Progress, caption, {}, {}, {}, {}, {}});
    return std::make_unique<ScriptedProgress>(*this, std::move(onCancel));
  }

  bool openUrl(const QString& url) override {
    calls.push_back({DialogCall::Url, {}, url, {}, {}, {}, {}});
    return urlOpens;
  }
  // What openUrl answers: whether a browser started.
  bool urlOpens = true;

private:
  class ScriptedProgress final : public app::ProgressDialog {
  public:
    ScriptedProgress(ScriptedDialogs& owner, std::function<void()> onCancel)
        : m_owner(owner), m_onCancel(std::move(onCancel)) {
      EXPECT_FALSE(m_owner.progressShown) << "two progress dialogs at once";
      m_owner.progressShown = true;
    }
    ~ScriptedProgress() override { m_owner.progressShown = false; }
    void setProgress(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) override {
      const ProgressUpdate update{done, total, elapsedMs};
      m_owner.progressUpdates.push_back(update);
      if (!m_cancelled && m_owner.m_cancelWhen && m_owner.m_cancelWhen(update)) {
        m_cancelled = true;
        ++m_owner.progressCancels;
        m_onCancel();
      }
    }
    void setCancelling() override {}
    void setFinishing() override {
      EXPECT_EQ(m_finishing, false) << "told twice";
      m_finishing = true;
      ++m_owner.progressFinishing;
      if (m_owner.m_cancelWhenFinishing) {
        ++m_owner.progressCancels;
        m_onCancel();
      }
    }

  private:
    ScriptedDialogs& m_owner;
    std::function<void()> m_onCancel;
    bool m_cancelled = false;
    bool m_finishing = false;
  };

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
  CancelWhen m_cancelWhen;
  bool m_cancelWhenFinishing = false;
};

}  // namespace apptest
