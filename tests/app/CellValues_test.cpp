// The whole value of a grid cell: the value pane (long text in full, bytes
// as size and hex, a picture as the picture), the tooltip of a descriptor
// cell, and Ctrl+C copying the plain text rather than the descriptor.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "WindowFixture.h"
#include "app/ValuePane.h"

namespace {

// 400 lines, each ending in a line break, so the grid shows only the first line with an ellipsis
// and the tooltip is cut to 300 characters.
QString longText() {
  QString text;
  for (int i = 0; i < 400; ++i) text += QStringLiteral("第%1行 line %1 of a long text\n").arg(i);
  return text;
}

// A 4×3 solid red picture encoded as PNG in memory; the pane test checks its size and one pixel.
QByteArray pngBytes() {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class CellValues : public apptest::WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    QByteArray binary;
    // Byte i is i*7 truncated to a char, so the last one, 39*7 = 273, wraps to 0x11. Forty bytes
    // give hex lines of 16, 16 and 8.
    for (int i = 0; i < 40; ++i) binary.append(static_cast<char>(i * 7));
    // Row 1 has the long text and no bytes, row 2 a short text and the 40 bytes, row 3 NULL text
    // and the PNG. Quotes are doubled for the SQL literal, and the bytes go in as X'…' hex
    // literals.
    openFile(plainDb("v.db", ("CREATE TABLE docs(id INTEGER PRIMARY KEY, body TEXT, data BLOB);"
                              "INSERT INTO docs VALUES(1, '" +
                              longText().replace("'", "''").toStdString() +
                              "', NULL), (2, 'short', X'" + binary.toHex().toStdString() +
                              "'), (3, NULL, X'" + pngBytes().toHex().toStdString() + "');")));
    clickTable("docs");
    // Every test here relies on the grid showing descriptors: the first line with "…" for long
    // text and "(Blob)" for bytes.
    ASSERT_EQ(gridRows()[0], (QStringList{"1", "第0行 line 0 of a long text…", "(Blob)"}));
  }
  app::ValuePane* pane() const { return form->ValuePane1; }
  // Asks the form for the tooltip directly, without hovering.
  QString toolTipAt(int row, int column) {
    return form->descriptorToolTip(form->DBGrid1->model()->index(row, column));
  }
};

TEST_F(CellValues, PaneShowsTextInFullBytesAsHexAndPictures) {
  // The pane starts hidden; the action toggles it on and, at the end, off again.
  EXPECT_FALSE(pane()->isVisible());
  form->ShowValuePane->trigger();
  ASSERT_TRUE(pane()->isVisible());

  clickCell(0, 1);
  EXPECT_EQ(pane()->mode(), app::ValuePane::Mode::Text);
  EXPECT_EQ(pane()->text(), longText());  // the text as stored, its last line break too
  const auto* view = pane()->findChild<QPlainTextEdit*>("ValueText");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);

  clickCell(1, 2);
  EXPECT_EQ(pane()->mode(), app::ValuePane::Mode::Binary);
  EXPECT_EQ(pane()->sizeText(), "40 字节");
  const QStringList lines = pane()->hexText().split('\n');
  ASSERT_EQ(lines.size(), 3);
  // Offset in eight hex digits, 16 bytes, then the bytes as characters with the unprintable ones
  // shown as ".".
  EXPECT_EQ(lines[0], "00000000  00 07 0E 15 1C 23 2A 31 38 3F 46 4D 54 5B 62 69  .....#*18?FMT[bi");
  // The short last line pads its hex column with blanks, so the character column stays aligned.
  EXPECT_TRUE(lines[2].startsWith("00000020  E0 E7 EE F5 FC 03 0A 11                          ")) << lines[2].toStdString();

  clickCell(2, 2);
  EXPECT_EQ(pane()->mode(), app::ValuePane::Mode::Image);
  EXPECT_EQ(pane()->image().size(), QSize(4, 3));
  EXPECT_EQ(pane()->image().pixelColor(1, 1), QColor(255, 0, 0));

  // A NULL cell empties the pane instead of showing an empty text.
  clickCell(2, 1);  // NULL
  EXPECT_EQ(pane()->mode(), app::ValuePane::Mode::Empty);
  EXPECT_EQ(pane()->text(), "");

  form->ShowValuePane->trigger();
  EXPECT_FALSE(pane()->isVisible());
  EXPECT_TRUE(messages().empty());
}

// A hidden column before the fields does not shift what the pane and the
// tooltip show.
TEST_F(CellValues, HiddenColumnsDoNotShiftThePane) {
  form->ShowValuePane->trigger();
  // The DAL__key column is hidden, so the grid has two columns and index 0 is body.
  execSql("SELECT id AS DAL__key, body, data FROM docs");
  ASSERT_EQ(form->DBGrid1->model()->columnCount(), 2);
  clickCell(1, 0);
  EXPECT_EQ(pane()->text(), "short");
  clickCell(1, 1);
  EXPECT_EQ(pane()->sizeText(), "40 字节");
  EXPECT_EQ(toolTipAt(1, 1), "40 字节");
  EXPECT_TRUE(messages().empty());
}

TEST_F(CellValues, PaneFollowsMovesAndEmptiesWithTheGrid) {
  form->ShowValuePane->trigger();
  clickCell(0, 1);
  form->N2->trigger();  // the next row, same column
  EXPECT_EQ(pane()->text(), "short");
  execSql("CREATE TABLE other(x)");  // a command: the grid empties
  EXPECT_EQ(pane()->mode(), app::ValuePane::Mode::Empty);
}

TEST_F(CellValues, DescriptorCellsShowTheBeginningAsToolTip) {
  // The tooltip is the first 300 characters plus "…"; columns without descriptors and NULL cells
  // give an empty tooltip.
  EXPECT_EQ(toolTipAt(0, 1), longText().left(300) + "…");
  EXPECT_EQ(toolTipAt(1, 1), "short");
  EXPECT_EQ(toolTipAt(1, 2), "40 字节");
  EXPECT_EQ(toolTipAt(2, 2), QStringLiteral("%1 字节，PNG 图片").arg(pngBytes().size()));
  EXPECT_EQ(toolTipAt(0, 0), "");  // not a descriptor cell
  EXPECT_EQ(toolTipAt(2, 1), "");  // NULL

  // Hovering shows it.
  QTableView* grid = form->DBGrid1;
  const QRect cell = grid->visualRect(grid->model()->index(1, 2));
  // A real tooltip event at the cell's centre, in both viewport and global coordinates.
  QHelpEvent event(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(grid->viewport(), &event);
  EXPECT_EQ(QToolTip::text(), "40 字节");
  // Hidden so that later tests do not find it still up.
  QToolTip::hideText();
}

TEST_F(CellValues, CtrlCCopiesThePlainText) {
  // Seeding the clipboard proves the key press replaced its content.
  QApplication::clipboard()->setText("before");
  clickCell(0, 1);
  QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), longText());
  clickCell(1, 0);
  QTest::keyClick(form->DBGrid1, Qt::Key_C, Qt::ControlModifier);
  // A cell without a descriptor copies its shown text.
  EXPECT_EQ(QApplication::clipboard()->text(), "2");
}

TEST(ValuePane, RecognisesPicturesByTheirFirstBytes) {
  struct Case {
    grid::Bytes bytes;
    QString format;
  } cases[] = {
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, "PNG"},
      {{0xFF, 0xD8, 0xFF, 0xE0}, "JPEG"},
      {{'G', 'I', 'F', '8', '9', 'a'}, "GIF"},
      {{'G', 'I', 'F', '8', '7', 'a'}, "GIF"},
      {{'B', 'M', 0, 0}, "BMP"},
      {{0x89, 'P', 'N', 'G'}, ""},
      {{'G', 'I', 'F', '8', '8', 'a'}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(app::ValuePane::PictureFormat(c.bytes), c.format);
}

TEST(ValuePane, BytesThatOnlyLookLikeAPictureShowAsHex) {
  app::ValuePane pane;
  // These bytes begin with "BM" yet still show as hex.
  pane.showValue(grid::Bytes{'B', 'M', 'x'}, {});
  EXPECT_EQ(pane.mode(), app::ValuePane::Mode::Binary);
  EXPECT_EQ(pane.hexText(), "00000000  42 4D 78                                         BMx");

  // One byte over the limit: the size text says only a prefix is shown, and the dump has
  // kHexViewLimit / 16 lines.
  grid::Bytes big(app::ValuePane::kHexViewLimit + 1, 0x41);
  pane.showValue(big, {});
  EXPECT_EQ(pane.sizeText(), QStringLiteral("%1 字节（显示前 %2 字节）").arg(big.size()).arg(app::ValuePane::kHexViewLimit));
  EXPECT_EQ(pane.hexText().count('\n') + 1, static_cast<qsizetype>(app::ValuePane::kHexViewLimit / 16));
}

}  // namespace
