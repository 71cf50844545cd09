/*
 * Builds the value pane as a stacked widget with three pages: a read-only text view, a binary page
 * with a size line over a fixed-font hex view, and a scrolled picture. showValue sends bytes to
 * showBytes and every other value to the text page. showBytes tries to decode a picture only when
 * PictureFormat recognises the leading bytes, and otherwise falls back to HexDump, capped at
 * kHexViewLimit. m_mode and m_image record what is shown, and clear returns the pane to Empty on
 * the text page.
 */
#include "app/ValuePane.h"

#include <algorithm>
#include <climits>

#include <QFontDatabase>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace app {
namespace {

// Read-only but still selectable by mouse and keyboard, so shown values can be copied.
QPlainTextEdit* readOnlyText(QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setReadOnly(true);
  edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return edit;
}

// True only when bytes is at least as long as magic and begins with it; the length check keeps
// std::equal from reading past a short value.
bool startsWith(const grid::Bytes& bytes, std::initializer_list<unsigned char> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

ValuePane::ValuePane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ValuePane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pages = new QStackedWidget(this);
  layout->addWidget(m_pages);

  m_text = readOnlyText(m_pages);
  m_text->setObjectName(QStringLiteral("ValueText"));
  m_pages->addWidget(m_text);

  m_binaryPage = new QWidget(m_pages);
  auto* binary = new QVBoxLayout(m_binaryPage);
  binary->setContentsMargins(0, 0, 0, 0);
  m_size = new QLabel(m_binaryPage);
  m_size->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_hex = readOnlyText(m_binaryPage);
  m_hex->setObjectName(QStringLiteral("ValueHex"));
  m_hex->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_hex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  binary->addWidget(m_size);
  binary->addWidget(m_hex, 1);
  m_pages->addWidget(m_binaryPage);

  m_imageArea = new QScrollArea(m_pages);
  m_picture = new QLabel(m_imageArea);
  m_picture->setAlignment(Qt::AlignCenter);
  m_imageArea->setWidget(m_picture);
  m_imageArea->setWidgetResizable(true);
  m_pages->addWidget(m_imageArea);

  // A new pane thus starts in Empty mode on the text page.
  clear();
}

void ValuePane::clear() {
  m_mode = Mode::Empty;
  m_image = QImage();
  m_text->clear();
  m_pages->setCurrentWidget(m_text);
}

void ValuePane::showValue(const grid::FieldValue& value, const QString& text) {
  // Bytes ignore text entirely and take the picture or hex path.
  if (const auto* bytes = std::get_if<grid::Bytes>(&value)) {
    showBytes(*bytes);
    return;
  }
  // A null value still shows its text, but mode() reports Empty.
  m_mode = grid::IsNull(value) ? Mode::Empty : Mode::Text;
  // Reset so image() never returns a picture left over from an earlier value.
  m_image = QImage();
  m_text->setPlainText(text);
  m_pages->setCurrentWidget(m_text);
}

void ValuePane::showBytes(const grid::Bytes& bytes) {
  const QString format = PictureFormat(bytes);
  m_image = QImage();
  // Decoding is tried only for a recognised format, and the length is clamped because loadFromData
  // takes an int.
  if (!format.isEmpty())
    m_image.loadFromData(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)),
                         format.toLatin1().constData());
  QString size = QStringLiteral("%1 字节").arg(bytes.size());
  // A recognised header that fails to decode falls through to the hex view.
  if (!m_image.isNull()) {
    m_mode = Mode::Image;
    m_picture->setPixmap(QPixmap::fromImage(m_image));
    m_picture->setToolTip(QStringLiteral("%1 %2×%3, ").arg(format).arg(m_image.width()).arg(m_image.height()) + size);
    m_pages->setCurrentWidget(m_imageArea);
    return;
  }
  m_mode = Mode::Binary;
  // For example, 70000 bytes exceeds the 65536 limit, so the size line adds that only the first
  // 65536 are shown.
  if (bytes.size() > kHexViewLimit) size += QStringLiteral("（显示前 %1 字节）").arg(kHexViewLimit);
  m_size->setText(size);
  m_hex->setPlainText(HexDump(bytes, kHexViewLimit));
  m_pages->setCurrentWidget(m_binaryPage);
}

QString ValuePane::text() const { return m_text->toPlainText(); }

QString ValuePane::sizeText() const { return m_size->text(); }

QString ValuePane::hexText() const { return m_hex->toPlainText(); }

QString ValuePane::PictureFormat(const grid::Bytes& bytes) {
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return QStringLiteral("PNG");
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return QStringLiteral("JPEG");
  if (startsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
    return QStringLiteral("GIF");
  if (startsWith(bytes, {'B', 'M'})) return QStringLiteral("BMP");
  return {};
}

QString ValuePane::HexDump(const grid::Bytes& bytes, std::size_t limit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t shown = std::min(bytes.size(), limit);
  QString out;
  // Each full line is 76 characters: 8 offset digits and 2 blanks, 48 for the hex bytes, 1 blank,
  // 16 ASCII characters and a newline.
  out.reserve(static_cast<qsizetype>(shown / 16 + 1) * 76);
  for (std::size_t line = 0; line < shown; line += 16) {
    // The offset is eight uppercase hex digits; the third line, for example, starts "00000020  ".
    out += QStringLiteral("%1  ").arg(line, 8, 16, QLatin1Char('0')).toUpper();
    QString ascii;
    for (std::size_t i = line; i < line + 16; ++i) {
      if (i < shown) {
        const unsigned char b = bytes[i];
        out += QLatin1Char(kDigits[b >> 4]);
        out += QLatin1Char(kDigits[b & 0x0F]);
        out += QLatin1Char(' ');
        ascii += b >= 0x20 && b < 0x7F ? QChar(b) : QChar(u'.');
      } else {
        // A short last line is padded with three blanks per missing byte so its ASCII column lines
        // up with the lines above.
        out += QStringLiteral("   ");
      }
    }
    out += QLatin1Char(' ') + ascii;
    // No newline follows the last line.
    if (line + 16 < shown) out += QLatin1Char('\n');
  }
  return out;
}

}  // namespace app
