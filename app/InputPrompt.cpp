// The input prompt. All sizes are in device-independent pixels, which Qt
// scales with the screen's setting; the layout rules are fixed, the pixel
// values follow from the font's ascent and the field's and label's heights.
//
// Invariant: the dialog never outlives the call. It is held by a unique_ptr
// and so destroyed on every way out, an exception included.
#include "app/InputPrompt.h"

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace app {
namespace {

constexpr int kClientWidth = 256;
constexpr int kMaxLength = 255;
// The platform's default push button size at 96 dpi.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// The character a password field shows is a style hint of the field's
// style; this style answers it with the chosen mask and leaves everything
// else to the application's style (and its style sheet, which Qt lays over
// a widget's own style).
class MaskStyle final : public QProxyStyle {
public:
  explicit MaskStyle(QChar mask) : m_mask(mask) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return m_mask.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

private:
  QChar m_mask;
};

void applyMask(QLineEdit& edit, QChar mask) {
  if (mask == kNoMask) return;
  auto* style = new MaskStyle(mask);
  style->setParent(&edit);  // a widget does not own its style
  edit.setStyle(style);
  edit.setEchoMode(QLineEdit::Password);
}

}  // namespace

bool ShowInputPrompt(const QString& caption, const QString& prompt, QString& value, QChar mask) {
  // The application owns the dialog's lifetime (here: this call); the window
  // that was active when it opened is only its stacking parent, so that the
  // prompt stays above it.
  auto dialog = std::make_unique<QDialog>(
      QApplication::activeWindow(),
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
          Qt::MSWindowsFixedSizeDialogHint);
  dialog->setWindowTitle(caption);

  const int ascent = QFontMetrics(dialog->font()).ascent();

  auto* edit = new QLineEdit(dialog.get());
  edit->setObjectName(QStringLiteral("Edit"));
  edit->setMaxLength(kMaxLength);
  edit->setText(value);
  edit->selectAll();
  applyMask(*edit, mask);
  edit->setGeometry(8, ascent + 1, kClientWidth - 25, edit->sizeHint().height());

  int y = ascent + 1 + edit->height() + 4;
  if (!prompt.isEmpty()) {
    auto* label = new QLabel(prompt, dialog.get());
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(false);
    const QColor grayText = QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(grayText.name()));
    label->setGeometry(8, y, kClientWidth - 16, label->sizeHint().height());
    y += label->height() + 15;
  }

  auto* ok = new QPushButton(QStringLiteral("确定"), dialog.get());
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  ok->setGeometry(kClientWidth - 2 * kButtonWidth - 12, y, kButtonWidth, kButtonHeight);
  QObject::connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);

  // Esc reaches QDialog::reject, the same as this button.
  auto* cancel = new QPushButton(QStringLiteral("取消"), dialog.get());
  cancel->setObjectName(QStringLiteral("Cancel"));
  cancel->setAutoDefault(false);
  cancel->setGeometry(kClientWidth - kButtonWidth - 8, y, kButtonWidth, kButtonHeight);
  QObject::connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);

  dialog->setFixedSize(kClientWidth, cancel->y() + cancel->height() + ascent);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(),
                                     screen->availableGeometry())
                     .topLeft());
  edit->setFocus();

  if (dialog->exec() != QDialog::Accepted) return false;
  value = edit->text();
  return true;
}

}  // namespace app
