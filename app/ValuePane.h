// The value pane beside the grid: the whole value of the grid's current
// cell, where the cell itself shows only a descriptor ("(WIDEMEMO)",
// "(BLOB)") or a cut text. Text is shown in full, selectable and copyable;
// binary data as its size and a hex view; bytes that are a PNG, JPEG, GIF or
// BMP picture as the picture.
//
// The pane only shows what it is given; TForm1 hands it the current cell's
// value when the current cell changes and while the pane is shown.
#pragma once

#include <cstddef>
#include <string>

#include <QImage>
#include <QWidget>

#include "grid/FieldValue.h"

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

namespace app {

class ValuePane : public QWidget {
  Q_OBJECT

public:
  enum class Mode { Empty, Text, Binary, Image };
  // The hex view shows at most this many bytes; the size line says so.
  static constexpr std::size_t kHexViewLimit = 64 * 1024;

  explicit ValuePane(QWidget* parent = nullptr);

  // A value whose plain text is text: bytes go to the binary or picture
  // view, every other value to the text view.
  void showValue(const grid::FieldValue& value, const QString& text);
  // No current cell.
  void clear();

  Mode mode() const noexcept { return m_mode; }
  // The text view's text, the size line of bytes, the hex view's text and
  // the picture shown.
  QString text() const;
  QString sizeText() const;
  QString hexText() const;
  QImage image() const { return m_image; }

  // The kind of picture the bytes start like ("PNG", "JPEG", "GIF", "BMP"),
  // or empty.
  static QString PictureFormat(const grid::Bytes& bytes);
  // Sixteen bytes a line: offset, the bytes in hex, the printable ASCII.
  static QString HexDump(const grid::Bytes& bytes, std::size_t limit);

private:
  void showBytes(const grid::Bytes& bytes);

  Mode m_mode = Mode::Empty;
  QImage m_image;
  QStackedWidget* m_pages = nullptr;
  QPlainTextEdit* m_text = nullptr;
  QWidget* m_binaryPage = nullptr;
  QLabel* m_size = nullptr;
  QPlainTextEdit* m_hex = nullptr;
  QScrollArea* m_imageArea = nullptr;
  QLabel* m_picture = nullptr;
};

}  // namespace app
