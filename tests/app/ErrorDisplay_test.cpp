// The application's title, the full-stop rule, the kinds and messages of
// errors and the boxes built from them.
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "app/ErrorDisplay.h"
#include "dbaccess/DalError.h"

namespace {

// Wraps a value as the exception_ptr a catch block would hand to the error functions.
template <typename E>
std::exception_ptr raised(E e) {
  return std::make_exception_ptr(std::move(e));
}

TEST(ErrorDisplay, ApplicationTitleFromTheProgramFile) {
  // Dots in folders are ignored, and the name is cut at its first dot, so ".hidden" leaves an
  // empty title; the case of the letters changes in some cases and not in others.
  const std::vector<std::pair<QString, QString>> cases{
      {"/usr/bin/Marrowbase", "Marrowbase"},
      {"/opt/x.y/MARROWBASE.EXE", "Marrowbase"},
      {"/opt/tool/MyTool.release.bin", "Mytool"},
      {"/build/app/app_tests", "app_tests"},
      {"/x/a", "a"},
      {"/x/.hidden", ""},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(app::ApplicationTitleFor(path), title) << path.toStdString();
}

TEST(ErrorDisplay, FullStopWhenTheLastCharacterSortsAfterIt) {
  // A full stop is added when the last character's code is above '.' (0x2E): "!" (0x21), ")" and
  // "-" stay as they are, while "/" (0x2F), digits, letters and Chinese characters get one. An
  // empty text stays empty.
  const std::vector<std::pair<QString, QString>> cases{
      {"no such table: t", "no such table: t."},
      {"Done.", "Done."},
      {"Failed!", "Failed!"},
      {"(code 5)", "(code 5)"},
      {"a-", "a-"},
      {"a/", "a/."},
      {"42", "42."},
      {"中文", "中文."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(app::DefaultErrorText(message), shown);
}

TEST(ErrorDisplay, KindAndMessageOfEachError) {
  // The native kind keeps its message word for word; layer errors are EDALException, bad_alloc is
  // EOutOfMemory, and any other std::exception is "Exception" with its what().
  const auto native = app::DescribeError(
      raised(dbaccess::DalError(dbaccess::kNativeKind, "[DAL][Phys][SQLite] ERROR: x", 1)));
  EXPECT_EQ(native.kindName, "ESQLiteNativeException");
  EXPECT_EQ(native.message, "[DAL][Phys][SQLite] ERROR: x");
  EXPECT_EQ(app::DescribeError(raised(dbaccess::DalError::layer("[Phys]", 310, "t"))).kindName,
            "EDALException");
  EXPECT_EQ(app::DescribeError(raised(std::bad_alloc())).kindName, "EOutOfMemory");
  const auto other = app::DescribeError(raised(std::runtime_error("plain")));
  EXPECT_EQ(other.kindName, "Exception");
  EXPECT_EQ(other.message, "plain");
}

TEST(ErrorDisplay, BoxesTheWindowShows) {
  // Records each box instead of showing it, so caption, buttons, icon and text can be checked.
  apptest::ScriptedDialogs dialogs;
  const auto error = raised(dbaccess::DalError(dbaccess::kNativeKind, "bad thing", 1));
  app::ShowDefaultError(dialogs, nullptr, error);
  app::ShowExceptionBox(dialogs, nullptr, error);
  app::ShowMessage(dialogs, nullptr, "SQL语句为空！");

  ASSERT_EQ(dialogs.calls.size(), 3u);
  for (const auto& call : dialogs.calls) {
    EXPECT_EQ(call.caption, app::ApplicationTitle());
    EXPECT_EQ(call.buttons, app::MsgButtons::Ok);
  }
  // Only the default display adds the full stop. The exception box joins kind and message with CR
  // LF and has no icon, and ShowMessage keeps its text unchanged.
  EXPECT_EQ(dialogs.calls[0].text, "bad thing.");
  EXPECT_EQ(dialogs.calls[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(dialogs.calls[1].text, "异常类名称:ESQLiteNativeException\r\n异常信息:bad thing");
  EXPECT_EQ(dialogs.calls[1].icon, app::MsgIcon::None);
  EXPECT_EQ(dialogs.calls[2].text, "SQL语句为空！");
}

}  // namespace
