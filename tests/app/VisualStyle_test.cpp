// The style resource is carried and applied; a style that cannot be read
// is reported and start-up goes on with the default look.
#include <QApplication>

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "app/ErrorDisplay.h"
#include "app/VisualStyle.h"

namespace {

class VisualStyle : public ::testing::Test {
protected:
  void TearDown() override { qApp->setStyleSheet({}); }
  apptest::ScriptedDialogs dialogs;
};

TEST_F(VisualStyle, SapphireKamriResourceIsApplied) {
  EXPECT_EQ(app::VisualStyleResource(), ":/UISTYLE/SAPPHIREKAMRI");
  EXPECT_TRUE(app::TryApplyVisualStyle(*qApp, dialogs));
  EXPECT_TRUE(qApp->styleSheet().contains("QTabBar::tab:selected"));
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(VisualStyle, MissingStyleIsShownAndTheLookStaysDefault) {
  EXPECT_FALSE(app::TryApplyVisualStyle(*qApp, dialogs, ":/UISTYLE/NOSUCHSTYLE"));
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].icon, app::MsgIcon::Error);
  EXPECT_EQ(dialogs.calls[0].caption, app::ApplicationTitle());
  EXPECT_TRUE(dialogs.calls[0].text.contains("NOSUCHSTYLE"));
}

}  // namespace
