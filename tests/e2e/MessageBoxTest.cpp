// The message box on a real desktop: what the window manager is asked for, what a screenshot of
// it shows, and that minimising it never leaves a hidden modal box behind.

#include "e2e/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

using namespace e2e;

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMwmHintsFunctions = 1L << 0;
constexpr long kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFuncMinimize = 1L << 3;
constexpr long kMwmFuncMaximize = 1L << 4;
constexpr long kMwmFuncClose = 1L << 5;
constexpr long kMwmDecorTitle = 1L << 3;
constexpr long kMwmDecorMinimize = 1L << 5;
constexpr long kMwmDecorMaximize = 1L << 6;

constexpr long kWmStateNormal = 1;

bool Has(const std::vector<std::string>& atoms, const std::string& name) {
  return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

std::string Join(const std::vector<std::string>& atoms) {
  std::string text;
  for (const std::string& atom : atoms) {
    text += (text.empty() ? "" : " ") + atom;
  }
  return text.empty() ? "<none>" : text;
}

// Opens a box with `key` and waits until it has the keyboard focus.
std::optional<WindowId> OpenBox(Desktop& desktop, const std::string& key) {
  if (!desktop.TypeInto(desktop.MainWindow(), key)) {
    return std::nullopt;
  }
  const auto box = desktop.WaitForBox(5s);
  if (!box || !WaitUntil(5s, [&] { return desktop.X().HasFocus(*box); })) {
    return std::nullopt;
  }
  return box;
}

// ---------------------------------------------------------------------------------------------
// What the window manager is asked for.

class BoxWindow : public testing::TestWithParam<ScreenSize> {};

TEST_P(BoxWindow, IsAModalDialogOfTheMainWindowWithACloseButtonOnlyCentredWithItsFrame) {
  Desktop desktop(GetParam());
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const WindowId main = desktop.MainWindow();
  const auto box = OpenBox(desktop, "Return");
  ASSERT_TRUE(box) << "Enter opened no box that took the focus";

  const std::vector<long> transientFor = x.CardinalProperty(*box, "WM_TRANSIENT_FOR");
  ASSERT_EQ(transientFor.size(), 1U) << "no WM_TRANSIENT_FOR";
  EXPECT_EQ(static_cast<WindowId>(transientFor.front()), main) << "the box is not transient for the main window";
  const auto types = x.AtomListProperty(*box, "_NET_WM_WINDOW_TYPE");
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "_NET_WM_WINDOW_TYPE_DIALOG") << Join(types);
  // The modal state is the window manager's answer to a message of the program's that follows the
  // map request: openbox may have focused the box before it has read the message.
  std::vector<std::string> state;
  EXPECT_TRUE(WaitUntil(5s, [&] {
    state = x.AtomListProperty(*box, "_NET_WM_STATE");
    return Has(state, "_NET_WM_STATE_MODAL");
  })) << "the box is not modal: its _NET_WM_STATE holds " << Join(state);

  // Without the flag bits a window manager takes every function and decoration as asked for.
  const std::vector<long> mwm = x.CardinalProperty(*box, "_MOTIF_WM_HINTS");
  ASSERT_GE(mwm.size(), 3U) << "no _MOTIF_WM_HINTS";
  EXPECT_TRUE((mwm[0] & kMwmHintsFunctions) != 0 && (mwm[0] & kMwmHintsDecorations) != 0) << "flags " << mwm[0];
  EXPECT_EQ(mwm[1] & (kMwmFuncMinimize | kMwmFuncMaximize), 0) << "functions " << mwm[1];
  EXPECT_NE(mwm[1] & kMwmFuncClose, 0) << "functions " << mwm[1];
  EXPECT_EQ(mwm[2] & (kMwmDecorMinimize | kMwmDecorMaximize), 0) << "decorations " << mwm[2];
  EXPECT_NE(mwm[2] & kMwmDecorTitle, 0) << "decorations " << mwm[2];
  // What the window manager makes of it: openbox offers minimise on any dialog.
  std::cout << "_MOTIF_WM_HINTS " << mwm[0] << " " << mwm[1] << " " << mwm[2] << "; window manager allows "
            << Join(x.AtomListProperty(*box, "_NET_WM_ALLOWED_ACTIONS")) << "\n";

  Rect frame;
  EXPECT_TRUE(CentredBox(x, *box, GetParam(), frame));

  // The pointer shows over the box, and still shows nothing over the window behind it.
  const Rect client = x.Geometry(*box).value_or(Rect{});
  x.MovePointer(client.x + client.width / 2, client.y + client.height / 4);
  EXPECT_TRUE(WaitUntil(3s, [&] { return x.CurrentCursor().ShowsAnything(); })) << "no pointer over the box";
  x.MovePointer(5, GetParam().height - 5);
  EXPECT_TRUE(WaitUntil(3s, [&] { return !x.CurrentCursor().ShowsAnything(); })) << "a pointer over the main window";

  // The title bar's close button, as the window manager passes it on, dismisses the box only.
  x.RequestCloseWindow(*box);
  ASSERT_TRUE(desktop.BoxGone(3s)) << "the close request left the box open";
  ASSERT_TRUE(desktop.Process().Running()) << "closing the box ended the program";
  ASSERT_TRUE(desktop.TypeInto(main, "Escape"));
  ASSERT_TRUE(EndedAfter("Escape", Clock::now(), desktop.Process()));
  const ExitStatus status = *desktop.Process().Status();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe();
}

INSTANTIATE_TEST_SUITE_P(Screens, BoxWindow, testing::ValuesIn(kScreens),
                         [](const auto& p) { return "At" + Name(p.param); });

// ---------------------------------------------------------------------------------------------
// What it looks like.

std::uint32_t Channel(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFFU; }

// Whether `rgb` lies between `face` and black, as the antialiased edge of dark text on that
// face does; an icon's colours do not.
bool TextShade(std::uint32_t rgb, std::uint32_t face) {
  const double faceSum = Channel(face, 16) + Channel(face, 8) + Channel(face, 0);
  const double share = (Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0)) / faceSum;
  for (const int shift : {16, 8, 0}) {
    if (std::abs(static_cast<double>(Channel(rgb, shift)) - share * Channel(face, shift)) > 8.0) {
      return false;
    }
  }
  return share <= 1.0 + 1e-9;
}

// The rows of `shot` that hold anything but `background`, as runs [first, last].
std::vector<std::pair<int, int>> Bands(const Screenshot& shot, std::uint32_t background) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < shot.height; ++y) {
    bool marked = false;
    for (int x = 0; x < shot.width && !marked; ++x) {
      marked = shot.At(x, y) != background;
    }
    if (!marked) {
      continue;
    }
    if (!bands.empty() && bands.back().second == y - 1) {
      bands.back().second = y;
    } else {
      bands.emplace_back(y, y);
    }
  }
  return bands;
}

int LeftmostMark(const Screenshot& shot, std::uint32_t background, std::pair<int, int> band) {
  int left = shot.width;
  for (int y = band.first; y <= band.second; ++y) {
    for (int x = 0; x < left; ++x) {
      if (shot.At(x, y) != background) {
        left = x;
      }
    }
  }
  return left;
}

int RightmostMark(const Screenshot& shot, std::uint32_t background, std::pair<int, int> band) {
  int right = -1;
  for (int y = band.first; y <= band.second; ++y) {
    for (int x = shot.width - 1; x > right; --x) {
      if (shot.At(x, y) != background) {
        right = x;
      }
    }
  }
  return right;
}

// The face colour of each row of the button's inside: what most of the row shows. A style may
// shade the face from top to bottom, never across.
std::uint32_t RowFace(const Screenshot& shot, const Rect& inside, int y) {
  std::vector<std::uint32_t> row;
  for (int x = inside.x; x < inside.x + inside.width; ++x) {
    row.push_back(shot.At(x, y));
  }
  std::sort(row.begin(), row.end());
  std::uint32_t best = row.front();
  std::size_t bestRun = 0;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t j = i;
    while (j < row.size() && row[j] == row[i]) {
      ++j;
    }
    if (j - i > bestRun) {
      bestRun = j - i;
      best = row[i];
    }
    i = j;
  }
  return best;
}

struct BoxLook {
  const char* key;
  int lines;
};

void PrintTo(const BoxLook& look, std::ostream* os) { *os << look.key; }

class BoxPicture : public testing::TestWithParam<std::tuple<ScreenSize, BoxLook>> {};

// The box's client area holds, on the window colour: the lines of text from the left margin,
// then the button, the same margin below it. The button shows its face, its frame and the two
// letters; an icon would be a block of other colours, taller than a line of text.
TEST_P(BoxPicture, TextFromTheLeftMarginAndAPlainOkButton) {
  const auto [size, look] = GetParam();
  Desktop desktop(size);
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const auto box = OpenBox(desktop, look.key);
  ASSERT_TRUE(box) << look.key << " opened no box that took the focus";
  Rect frame;
  ASSERT_TRUE(CentredBox(x, *box, size, frame));
  // Away from the box, so that the pointer is not in the picture.
  x.MovePointer(5, size.height - 5);

  const Rect client = x.Geometry(*box).value_or(Rect{});
  ASSERT_GT(client.width, 0);
  // Until the box has painted, the picture may still change.
  Screenshot shot;
  Screenshot previous;
  WaitUntil(3s, [&] {
    shot = x.Capture(client);
    const bool settled = previous.pixels == shot.pixels;
    previous = shot;
    return settled;
  }, 100ms);
  const std::uint32_t background = shot.At(1, 1);
  const std::vector<std::pair<int, int>> bands = Bands(shot, background);
  ASSERT_EQ(static_cast<int>(bands.size()), look.lines + 1)
      << "expected " << look.lines << " lines of text and then the button";

  // The margin, as it shows below the button.
  const auto [buttonTop, buttonBottom] = bands.back();
  const int margin = client.height - 1 - buttonBottom;
  const int textLeft = LeftmostMark(shot, background, bands.front());
  EXPECT_LE(std::abs(textLeft - margin), 2) << "the text starts " << textLeft << " px from the box's left edge, the margin is "
                                            << margin << " px: room for an icon before it";

  const Rect button{LeftmostMark(shot, background, bands.back()), buttonTop, 0, buttonBottom - buttonTop + 1};
  const int buttonRight = RightmostMark(shot, background, bands.back());
  EXPECT_LE(std::abs(button.x - (client.width - 1 - buttonRight)), 1)
      << "the button spans x " << button.x << ".." << buttonRight << " in a box " << client.width << " wide";

  // Inside the frame and the style's rounded corners.
  constexpr int kFrame = 3;
  const Rect inside{button.x + kFrame, button.y + kFrame, buttonRight - button.x + 1 - 2 * kFrame, button.height - 2 * kFrame};
  ASSERT_GT(inside.width, 16);
  ASSERT_GT(inside.height, 8);
  long foreign = 0;
  std::string firstForeign;
  int markTop = INT32_MAX;
  int markBottom = -1;
  std::vector<std::vector<bool>> mark(static_cast<std::size_t>(inside.height), std::vector<bool>(static_cast<std::size_t>(inside.width)));
  for (int y = inside.y; y < inside.y + inside.height; ++y) {
    const std::uint32_t face = RowFace(shot, inside, y);
    for (int px = inside.x; px < inside.x + inside.width; ++px) {
      const std::uint32_t rgb = shot.At(px, y);
      if (rgb == face) {
        continue;
      }
      mark[static_cast<std::size_t>(y - inside.y)][static_cast<std::size_t>(px - inside.x)] = true;
      markTop = std::min(markTop, y);
      markBottom = std::max(markBottom, y);
      if (!TextShade(rgb, face)) {
        if (foreign++ == 0) {
          firstForeign = "(" + std::to_string(px) + ", " + std::to_string(y) + ")";
        }
      }
    }
  }
  EXPECT_EQ(foreign, 0) << foreign << " pixels of the button, the first at " << firstForeign
                        << ", are neither its face nor a shade of its text";
  ASSERT_GE(markBottom, markTop) << "the button shows no word";
  const int lineHeight = [&] {
    int h = 0;
    for (auto it = bands.begin(); it + 1 != bands.end(); ++it) {
      h = std::max(h, it->second - it->first + 1);
    }
    return h;
  }();
  EXPECT_LE(markBottom - markTop + 1, lineHeight) << "what the button shows is taller than a line of the text";
  // No 8 x 8 block of the inside that is all marks: the strokes of letters are thinner.
  constexpr int kBlock = 8;
  for (int by = 0; by + kBlock <= inside.height; ++by) {
    for (int bx = 0; bx + kBlock <= inside.width; ++bx) {
      bool solid = true;
      for (int dy = 0; dy < kBlock && solid; ++dy) {
        for (int dx = 0; dx < kBlock && solid; ++dx) {
          solid = mark[static_cast<std::size_t>(by + dy)][static_cast<std::size_t>(bx + dx)];
        }
      }
      ASSERT_FALSE(solid) << "an icon-sized block at (" << inside.x + bx << ", " << inside.y + by << ") of the box";
    }
  }
  std::cout << look.key << ": box " << client.width << "x" << client.height << ", margin " << margin << ", text from x "
            << textLeft << ", button " << buttonRight - button.x + 1 << "x" << button.height << " at x " << button.x
            << ", word " << markBottom - markTop + 1 << " px tall, text lines up to " << lineHeight << " px\n";
}

INSTANTIATE_TEST_SUITE_P(Screens, BoxPicture,
                         testing::Combine(testing::ValuesIn(kScreens),
                                          testing::Values(BoxLook{"Return", 2}, BoxLook{"Left", 2})),
                         [](const auto& p) {
                           return "At" + Name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).key;
                         });

// ---------------------------------------------------------------------------------------------
// The keyboard focus left on the main window.

// A window manager or compositor may keep the keyboard focus on the main window when a box opens,
// or hand it back there (sway does the first; here it is taken back behind openbox's back). Real
// keys typed there still answer the box: Return, Space and Escape each dismiss it, and the
// program runs on; Left and A, typed first, open no second box.
class FocusOnTheMainWindow : public testing::TestWithParam<const char*> {};

TEST_P(FocusOnTheMainWindow, TheKeyTypedThereStillDismissesTheBox) {
  Desktop desktop(kScreens[1]);
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const WindowId main = desktop.MainWindow();
  const auto box = OpenBox(desktop, "Return");
  ASSERT_TRUE(box) << "Enter opened no box that took the focus";

  x.SetInputFocus(main);
  for (const char* key : {"Left", "a", GetParam()}) {
    ASSERT_TRUE(desktop.TypeInto(main, key));
  }
  ASSERT_TRUE(desktop.BoxGone(3s)) << GetParam() << " typed on the main window left the box open ("
                                    << x.VisibleWindowsOf(desktop.Process().Pid()).size() << " windows of the program)";
  ASSERT_TRUE(desktop.Process().Running()) << GetParam() << " typed on the main window ended the program";
  ASSERT_TRUE(desktop.TypeInto(main, "Escape"));
  const auto status = desktop.Process().WaitFor(2s);
  ASSERT_TRUE(status) << "the program still ran 2 s after Escape";
  EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
}

INSTANTIATE_TEST_SUITE_P(Keys, FocusOnTheMainWindow, testing::Values("Return", "space", "Escape"),
                         [](const auto& p) { return std::string(p.param); });

// ---------------------------------------------------------------------------------------------
// Minimised anyway.

enum class Minimise { TheBox, TheMainWindow };
void PrintTo(Minimise what, std::ostream* os) { *os << (what == Minimise::TheBox ? "the box" : "the main window"); }

class Minimised : public testing::TestWithParam<std::tuple<ScreenSize, Minimise>> {};

// A minimise request, as a task-bar sends it, for the box or for the window it belongs to
// (openbox minimises the two together). The box comes back, shown and focused, at once;
// Escape dismisses it and the program runs on; a second Escape ends the program.
TEST_P(Minimised, TheBoxIsBackFocusedAndEscapeStillDismissesIt) {
  const auto [size, what] = GetParam();
  Desktop desktop(size);
  XClient& x = desktop.X();
  ASSERT_TRUE(desktop.Launch());
  const WindowId main = desktop.MainWindow();
  // Some particles, to see the spray go on once the box is gone: about one more each 0.9 s.
  ASSERT_TRUE(WaitUntil(40s, [&] { return NonBlack(desktop.Shot().first) >= 3; }, 200ms))
      << "fewer than three particles showed in 40 s";
  const auto box = OpenBox(desktop, "Return");
  ASSERT_TRUE(box) << "Enter opened no box that took the focus";
  Rect frame;
  ASSERT_TRUE(CentredBox(x, *box, size, frame));

  x.WatchMapping(*box);
  const auto asked = Clock::now();
  x.RequestIconify(what == Minimise::TheBox ? *box : main);
  const auto back = [&] {
    const std::vector<long> state = x.CardinalProperty(*box, "WM_STATE");
    return x.Unmaps(*box) > 0 && x.Viewable(*box) && x.Viewable(main) && !state.empty() && state.front() == kWmStateNormal &&
           x.HasFocus(*box) && x.ActiveWindow() == *box;
  };
  // It comes back within some tens of milliseconds; the bound holds on a loaded machine.
  const bool cameBack = WaitUntil(10s, back, 5ms);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
  ASSERT_GT(x.Unmaps(*box), 0) << "the minimise request never took the box away: this test would prove nothing";
  ASSERT_TRUE(cameBack) << took.count() << " ms after the minimise request: box viewable " << x.Viewable(*box) << ", main window viewable "
                        << x.Viewable(main) << ", focus on the box " << x.HasFocus(*box) << ", active window "
                        << x.ActiveWindow().value_or(0) << " (the box is " << *box << ")";
  std::cout << "back, viewable and focused " << took.count() << " ms after the minimise request\n";
  EXPECT_EQ(x.VisibleWindowsOf(desktop.Process().Pid()).size(), 2U) << "the main window and one box";
  EXPECT_TRUE(CentredBox(x, *box, size, frame));

  ASSERT_TRUE(desktop.TypeInto(*box, "Escape"));
  ASSERT_TRUE(desktop.BoxGone(3s)) << "Escape left the box open";
  ASSERT_TRUE(desktop.Process().Running()) << "Escape on the box ended the program";
  EXPECT_TRUE(x.Viewable(main));
  EXPECT_TRUE(KeepsChangingForASecond(desktop, {}));
  ASSERT_TRUE(desktop.TypeInto(main, "Escape"));
  ASSERT_TRUE(EndedAfter("the second Escape", Clock::now(), desktop.Process()));
  const ExitStatus status = *desktop.Process().Status();
  EXPECT_TRUE(status.exited && status.code == 0) << status.Describe();
}

INSTANTIATE_TEST_SUITE_P(Screens, Minimised,
                         testing::Combine(testing::ValuesIn(kScreens),
                                          testing::Values(Minimise::TheBox, Minimise::TheMainWindow)),
                         [](const auto& p) {
                           return "At" + Name(std::get<0>(p.param)) +
                                  (std::get<1>(p.param) == Minimise::TheBox ? "_TheBox" : "_TheMainWindow");
                         });

} // namespace
