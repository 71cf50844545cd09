#include "app/QtDialogs.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

#include "app/InputPrompt.h"

namespace app {
namespace {

const QString kFinishingText = QStringLiteral("正在完成，无法取消");

// The extension of a filter entry's first pattern ("xlsx (*.xlsx)" gives
// "xlsx"); empty when it names none.
QString SuffixOfFilter(const QString& filter) {
  const qsizetype star = filter.indexOf(QStringLiteral("*."));
  if (star < 0) return {};
  QString suffix;
  for (qsizetype i = star + 2; i < filter.size() && filter[i].isLetterOrNumber(); ++i) suffix += filter[i];
  return suffix;
}

// Room in a message box for its title: a box sized to a short text cuts a
// longer title ("Co…m").
void MakeRoomForTitle(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // The title bar's own buttons and margins take about this much besides.
  constexpr int kTitleBarExtra = 160;
  const int wanted = box.fontMetrics().horizontalAdvance(caption) + kTitleBarExtra;
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// The progress window: the work's caption, a bar, the figures and the
// elapsed time, and "取消". Escape and closing the window cancel too; after a
// cancel it stays up, saying so, until the work has stopped and it is
// released.
class ProgressWindow final : public QDialog, public ProgressDialog {
public:
  ProgressWindow(QWidget* owner, const QString& caption, std::function<void()> onCancel)
      : QDialog(owner), m_onCancel(std::move(onCancel)) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    m_bar = new QProgressBar(this);
    m_text = new QLabel(this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(caption, this));
    layout->addWidget(m_bar);
    layout->addWidget(m_text);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, [this] { requestCancel(); });
    setMinimumWidth(360);
    show();
  }

  void setProgress(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) override {
    const QString time = elapsedText(elapsedMs);
    QString text;
    if (total <= 0) {
      m_bar->setRange(0, 0);
      text = QStringLiteral("已用时间 %1").arg(time);
    } else {
      // The bar counts in thousandths: totals may pass the range of int.
      m_bar->setRange(0, 1000);
      m_bar->setValue(static_cast<int>(1000.0 * static_cast<double>(done) / static_cast<double>(total)));
      text = QStringLiteral("%1 / %2    已用时间 %3").arg(done).arg(total).arg(time);
    }
    if (!m_stopping) m_text->setText(text);  // else the text says why the button is gone
  }

  void setCancelling() override {
    m_cancel->setEnabled(false);
    m_text->setText(QStringLiteral("正在取消..."));
    m_stopping = true;
  }

  void setFinishing() override {
    m_cancel->setEnabled(false);
    m_text->setText(kFinishingText);
    m_stopping = true;
  }

protected:
  void reject() override { requestCancel(); }  // Escape
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    requestCancel();
  }

private:
  static QString elapsedText(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  }

  void requestCancel() {
    if (m_cancel->isEnabled() && m_onCancel) m_onCancel();
  }

  std::function<void()> m_onCancel;
  QProgressBar* m_bar;
  QLabel* m_text;
  QPushButton* m_cancel;
  bool m_stopping = false;  // cancelling or finishing: the text stays
};

}  // namespace

MsgResult QtDialogs::messageBox(QWidget* owner, const QString& caption, const QString& text,
                                MsgIcon icon, MsgButtons buttons) {
  QMessageBox box(owner);
  box.setWindowTitle(caption);
  // The commands build their texts with CR LF; a Qt label shows a bare CR
  // as a glyph of its own.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(shown);
  box.setTextFormat(Qt::PlainText);
  switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  if (buttons == MsgButtons::OkCancel) {
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  box.setDefaultButton(QMessageBox::Ok);
  MakeRoomForTitle(box, caption);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) cancel->setText(QStringLiteral("取消"));
  box.exec();
  return box.clickedButton() == box.button(QMessageBox::Ok) ? MsgResult::Ok : MsgResult::Cancel;
}

std::optional<QString> QtDialogs::openFileName(QWidget* owner) {
  const QString file = QFileDialog::getOpenFileName(owner, QStringLiteral("打开数据库"));
  if (file.isEmpty()) return std::nullopt;
  return QFileInfo(file).absoluteFilePath();
}

std::optional<QString> QtDialogs::saveFileName(QWidget* owner, const QString& filter,
                                               const QString& defaultSuffix,
                                               const QString& initialName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filter.split(QStringLiteral(";;")));
  dialog.selectFile(initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // A name typed without an extension takes the extension of the type
  // chosen in the dialog (the dialog's own default suffix would be one
  // fixed extension, whatever type was chosen).
  QString file = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
  if (QFileInfo(file).suffix().isEmpty()) {
    const QString chosen = SuffixOfFilter(dialog.selectedNameFilter());
    file += u'.' + (chosen.isEmpty() ? defaultSuffix : chosen);
  }
  return file;
}

bool QtDialogs::inputPrompt(const QString& caption, const QString& prompt, QString& value,
                            QChar mask) {
  return ShowInputPrompt(caption, prompt, value, mask);
}

std::unique_ptr<ProgressDialog> QtDialogs::progressDialog(QWidget* owner, const QString& caption,
                                                          std::function<void()> onCancel) {
  return std::make_unique<ProgressWindow>(owner, caption, std::move(onCancel));
}

bool QtDialogs::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

}  // namespace app
