#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/SecretText.h"

namespace {

// Every buffer a SecretText lets go of, as it was just before its release.
std::vector<std::string>& released() {
  static std::vector<std::string> blocks;
  return blocks;
}

struct RecordingAllocator {
  using value_type = char;
  char* allocate(std::size_t n) { return std::allocator<char>().allocate(n); }
  void deallocate(char* p, std::size_t n) {
    released().emplace_back(p, n);
    std::allocator<char>().deallocate(p, n);
  }
};

using Recorded = crypto::BasicSecretText<RecordingAllocator>;

bool allZero(const std::string& block) { return block.find_first_not_of('\0') == std::string::npos; }

constexpr std::string_view kSecret = "correct horse battery";

struct LifeCase {
  const char* name;
  std::function<void()> run;  // leaves no SecretText alive
  std::size_t releases;       // buffers released by the end
};

}  // namespace

// Whatever happens to a text (end of life, assignment, growth, move into
// an object that held another text), each buffer it leaves is zero.
TEST(SecretText, EveryReleasedBufferIsWiped) {
  const LifeCase cases[] = {
      {"destroyed", [] { Recorded s(kSecret); }, 1},
      {"assigned another text", [] {
         Recorded s(kSecret);
         s.assign(std::string(200, 'x'));  // too large for the first buffer
       }, 2},
      {"assigned a shorter text in place", [] {
         Recorded s(kSecret);
         s.assign("pw");
       }, 1},
      {"cleared", [] {
         Recorded s(kSecret);
         s.clear();
         EXPECT_TRUE(s.empty());
       }, 1},
      {"grown by appending", [] {
         Recorded s(kSecret);
         s.append(std::string(100, 'y'));
         EXPECT_EQ(s.view().substr(0, kSecret.size()), kSecret);
       }, 2},
      {"move-assigned over", [] {
         Recorded s(kSecret);
         Recorded other("another secret");
         s = std::move(other);
         EXPECT_EQ(s.view(), "another secret");
       }, 2},
      {"cloned", [] {
         Recorded s(kSecret);
         Recorded copy = s.Clone();
         EXPECT_NE(copy.data(), s.data());
       }, 2},
  };
  for (const LifeCase& c : cases) {
    SCOPED_TRACE(c.name);
    released().clear();
    c.run();
    ASSERT_EQ(released().size(), c.releases);
    for (const std::string& block : released()) EXPECT_TRUE(allZero(block));
  }
}

// A move hands the buffer over: the text is not copied, and the moved-from
// object holds nothing.
TEST(SecretText, MoveHandsTheBufferOver) {
  released().clear();
  {
    Recorded from(kSecret);
    const char* buffer = from.data();
    Recorded to(std::move(from));
    EXPECT_EQ(to.data(), buffer);
    EXPECT_EQ(to.view(), kSecret);
    EXPECT_TRUE(from.empty());  // NOLINT(bugprone-use-after-move): checking the moved-from state
    EXPECT_EQ(from.view(), "");
    Recorded again;
    again = std::move(to);
    EXPECT_EQ(again.data(), buffer);
    EXPECT_TRUE(to.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(released().empty());
  }
  ASSERT_EQ(released().size(), 1u);
  EXPECT_TRUE(allZero(released()[0]));
}

TEST(SecretText, AppendsPiecesAndItsOwnText) {
  crypto::SecretText s("aes-256");
  s.append(':');
  s.append("pw");
  EXPECT_EQ(s.view(), "aes-256:pw");
  s.append(s.view());  // a view into its own buffer, across a growth
  EXPECT_EQ(s.view(), "aes-256:pwaes-256:pw");
  EXPECT_EQ(crypto::SecretText().view(), "");
  EXPECT_STREQ(crypto::SecretText().data(), "");
}
