/*
 * Runs AnimationTick with its random draws scripted as pairs of bound and value, and its paint
 * calls recorded for comparison. A tick test sets up a table, scripts the draws in the order the
 * tick makes them, runs it and checks slots and calls. The activation draw comes first unless the
 * table is full; then the active slots follow in ascending order. A slot out of bounds is launched
 * and paints nothing, while one in bounds is erased, moved and drawn. The colour and bounds rules
 * are also tested directly, without a tick.
 */
#include "particles/AnimationTick.h"

#include "runtime/Trunc.h"
#include "support/CaseName.h"
#include "support/RecordingCanvas.h"
#include "support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using particles::AnimationTick;
using particles::InBounds;
using particles::kMaxParticles;
using particles::ParticleTable;
using particles::TParticle;
using Call = RecordingCanvas::Call;
using Draw = ScriptedRandom::Draw;

namespace {

constexpr int kWidth = 1023; // odd, so the launch point is at 511.5
constexpr int kHeight = 767;
constexpr float kLaunchX = 511.5F;
constexpr float kLaunchY = 757.0F;
// All three colour bytes full, 0xFFFFFF. It is also the bound of the launch's colour draw, so the
// brightest colour a launch can get is kWhite - 1.
constexpr int kWhite = 16777215;

// A table as start-up leaves it, on a 1023 x 767 screen.
ParticleTable StartedTable() { return particles::StartedTable(kWidth, kHeight); }

// Slots that stand still in mid-screen, so a test can reach a given ParticleCount while only
// one slot does anything of interest: each costs one gravity draw and an erase and a draw.
void FillStill(ParticleTable& table, int from, int to, ScriptedRandom& random) {
  for (int i = from; i < to; ++i) {
    TParticle& p = table.Particles[static_cast<std::size_t>(i)];
    // The order is X, Y, DX, DY, Size, Color. Draws are appended in slot order, so whatever the
    // tick draws before these slots must already be scripted.
    p = TParticle{100.0F, 100.0F, 0.0F, 0.0F, 0, 0};
    random.Then(100, 0);
  }
}

TEST(Activation, NoSlotActivatedDrawsNothingOnAnEmptyTable) {
  ParticleTable table = StartedTable();
  RecordingCanvas canvas;
  ScriptedRandom random{{45, 0}};
  AnimationTick(table, canvas, random);
  EXPECT_EQ(table.ParticleCount, 0);
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(Activation, ADrawOfOneActivatesTheNextSlotWhichIsLaunchedAtOnce) {
  ParticleTable table = StartedTable();
  RecordingCanvas canvas;
  // The activation draw, then the launch: sideways speed, upward speed, colour. The size, boost
  // and ellipse draws need more than 400 active slots, so with one slot the script ends here.
  ScriptedRandom random{{45, 1}, {180, 0}, {2, 0}, {kWhite, 42}};
  AnimationTick(table, canvas, random);
  EXPECT_EQ(table.ParticleCount, 1);
  EXPECT_TRUE(canvas.calls.empty()) << "a launch paints nothing";
  EXPECT_EQ(table.Particles[0].X, kLaunchX);
  EXPECT_EQ(table.Particles[0].Y, kLaunchY);
  EXPECT_EQ(table.Particles[1].X, -1.0F) << "the next slot is still inactive";
}

TEST(Activation, OtherDrawsLeaveTheCountAlone) {
  // The two neighbours of 1 and the highest value below the bound of 45.
  for (int draw : {0, 2, 44}) {
    ParticleTable table = StartedTable();
    table.ParticleCount = 5;
    ScriptedRandom random{{45, draw}};
    FillStill(table, 0, 5, random);
    RecordingCanvas canvas;
    AnimationTick(table, canvas, random);
    EXPECT_EQ(table.ParticleCount, 5) << "draw " << draw;
  }
}

TEST(Activation, TheLastSlotFillsTheTableAndThenNoActivationIsDrawn) {
  ParticleTable table = StartedTable();
  // The activation raises the count from 999 to 1000 before slot 999 is visited, which is why that
  // slot's conditional draws below have the bound 1000, not 999.
  table.ParticleCount = kMaxParticles - 1;
  ScriptedRandom random{{45, 1}};
  FillStill(table, 0, kMaxParticles - 1, random);
  // Slot 999, parked, is launched on this first visit; all its conditional draws fail.
  random.Then(180, 0).Then(2, 0).Then(1000, 0).Then(kWhite, 0).Then(1000, 0).Then(1000, 0);
  RecordingCanvas canvas;
  AnimationTick(table, canvas, random);
  ASSERT_EQ(table.ParticleCount, kMaxParticles);
  EXPECT_EQ(table.Particles[999].X, kLaunchX);

  // Full: the tick starts straight with slot 0's gravity draw.
  ScriptedRandom full;
  FillStill(table, 0, kMaxParticles, full);
  AnimationTick(table, canvas, full);
  EXPECT_EQ(table.ParticleCount, kMaxParticles);
}

// One launch, made by the last active slot while the others stand still.
struct LaunchCase {
  const char* name;
  int count;
  // The launching slot's own draws only, in order; the test puts the activation and gravity draws
  // before them.
  std::vector<Draw> draws;
  float dx;
  float dy;
  int size;
  int color;
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class Launch : public testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, DrawsInOrderAndSetsTheSlot) {
  const LaunchCase& c = GetParam();
  ParticleTable table = StartedTable();
  table.ParticleCount = c.count;
  ScriptedRandom random;
  // A full table makes no activation draw; otherwise a 0 keeps the count as the case sets it.
  if (c.count < kMaxParticles) {
    random.Then(45, 0);
  }
  // The last active slot is left as StartedTable parked it, out of bounds, so this tick launches
  // it.
  FillStill(table, 0, c.count - 1, random);
  for (const Draw& d : c.draws) {
    random.Then(d.bound, d.value);
  }
  RecordingCanvas canvas;
  AnimationTick(table, canvas, random);

  const TParticle& p = table.Particles[static_cast<std::size_t>(c.count - 1)];
  EXPECT_EQ(p.X, kLaunchX);
  EXPECT_EQ(p.Y, kLaunchY);
  EXPECT_FLOAT_EQ(p.DX, c.dx);
  EXPECT_EQ(p.DY, c.dy);
  EXPECT_EQ(p.Size, c.size);
  EXPECT_EQ(p.Color, c.color);
  EXPECT_EQ(canvas.calls.size(), 2U * static_cast<std::size_t>(c.count - 1)) << "the launch itself paints nothing";
}

// Sideways speed is (draw - 90) / 100, upward speed -2 or -3. In the cases above 400 slots, a size
// draw over 350 gives size 1, and a boost draw over 350 followed by a 1 out of 7 multiplies both
// speeds by 10. Above 550, an ellipse draw over 440 followed by a 1 out of 15 sets the size to 3
// plus a draw below 5. In the last case 179 gives 0.89, boosted to 8.9, -3 becomes -30, and size 1
// is replaced by 3 + 2 = 5.
INSTANTIATE_TEST_SUITE_P(
    Table, Launch,
    testing::Values(
        LaunchCase{"slowest_left_at_1", 1, {{180, 0}, {2, 0}, {kWhite, 0}}, -0.9F, -2.0F, 0, 0},
        LaunchCase{"fastest_right_at_400", 400, {{180, 179}, {2, 1}, {kWhite, kWhite - 1}}, 0.89F, -3.0F, 0, kWhite - 1},
        LaunchCase{"straight_up", 7, {{180, 90}, {2, 0}, {kWhite, 0x123456}}, 0.0F, -2.0F, 0, 0x123456},
        LaunchCase{"fading_pixel_above_400", 401,
                   {{180, 90}, {2, 0}, {401, 351}, {kWhite, 77}, {401, 350}}, 0.0F, -2.0F, 1, 77},
        LaunchCase{"size_draw_at_floor_stays_0", 401,
                   {{180, 90}, {2, 0}, {401, 350}, {kWhite, 77}, {401, 0}}, 0.0F, -2.0F, 0, 77},
        LaunchCase{"boosted", 401,
                   {{180, 100}, {2, 1}, {401, 0}, {kWhite, 5}, {401, 351}, {7, 1}}, 1.0F, -30.0F, 0, 5},
        LaunchCase{"boost_odds_missed", 401,
                   {{180, 100}, {2, 1}, {401, 0}, {kWhite, 5}, {401, 400}, {7, 0}}, 0.1F, -3.0F, 0, 5},
        LaunchCase{"no_ellipse_at_550", 550,
                   {{180, 0}, {2, 0}, {550, 0}, {kWhite, 0}, {550, 0}}, -0.9F, -2.0F, 0, 0},
        LaunchCase{"largest_ellipse_above_550", 551,
                   {{180, 0}, {2, 0}, {551, 0}, {kWhite, 0}, {551, 0}, {551, 441}, {15, 1}, {5, 4}}, -0.9F, -2.0F, 7, 0},
        LaunchCase{"smallest_ellipse_replaces_size_1", 551,
                   {{180, 0}, {2, 0}, {551, 500}, {kWhite, 0}, {551, 0}, {551, 550}, {15, 1}, {5, 0}}, -0.9F, -2.0F, 3, 0},
        LaunchCase{"ellipse_draw_at_floor", 551,
                   {{180, 0}, {2, 0}, {551, 0}, {kWhite, 0}, {551, 0}, {551, 440}}, -0.9F, -2.0F, 0, 0},
        LaunchCase{"ellipse_odds_missed", 551,
                   {{180, 0}, {2, 0}, {551, 0}, {kWhite, 0}, {551, 0}, {551, 441}, {15, 14}}, -0.9F, -2.0F, 0, 0},
        LaunchCase{"boosted_large_at_full_table", 1000,
                   {{180, 179}, {2, 1}, {1000, 999}, {kWhite, 9}, {1000, 999}, {7, 1}, {1000, 999}, {15, 1}, {5, 2}},
                   8.9F, -30.0F, 5, 9}),
    CaseName());

TEST(Launch, ComesFromTheSamePointWhereverTheSlotWas) {
  ParticleTable table = StartedTable();
  table.ParticleCount = 2;
  table.Particles[0] = TParticle{-50.0F, 10.0F, -3.0F, 1.0F, 0, 5};  // off the left edge
  table.Particles[1] = TParticle{10.0F, 800.0F, 0.0F, 2.0F, 7, 5};   // below the bottom
  // No gravity draw is scripted: both slots are out of bounds, so each is launched with three
  // draws instead of being flown.
  ScriptedRandom random{{45, 0}, {180, 0}, {2, 0}, {kWhite, 0}, {180, 0}, {2, 0}, {kWhite, 0}};
  RecordingCanvas canvas;
  AnimationTick(table, canvas, random);
  for (const TParticle& p : {table.Particles[0], table.Particles[1]}) {
    EXPECT_EQ(p.X, kLaunchX);
    EXPECT_EQ(p.Y, kLaunchY);
    // Slot 1 had size 7, and no size draw is made at this count, so the launch itself has to reset
    // it.
    EXPECT_EQ(p.Size, 0);
  }
  EXPECT_TRUE(canvas.calls.empty()) << "a particle that left the screen is not erased";
}

TEST(Flight, ANewSlotIsFirstPaintedOnItsSecondVisitOneStepOnFromTheLaunchPoint) {
  ParticleTable table = StartedTable();
  RecordingCanvas canvas;
  {
    ScriptedRandom random{{45, 1}, {180, 100}, {2, 1}, {kWhite, 0x00ABCDEF}};
    AnimationTick(table, canvas, random);
  }
  ScriptedRandom random{{45, 0}, {100, 99}};
  AnimationTick(table, canvas, random);
  // DX 0.1, DY -3 from (511.5, 757): erased at the launch point, drawn at (511.6, 754).
  EXPECT_EQ(canvas.calls, (std::vector<Call>{RecordingCanvas::PixelAt(511, 757, 0), RecordingCanvas::PixelAt(511, 754, 0x00ABCDEF)}));
  const TParticle& p = table.Particles[0];
  EXPECT_FLOAT_EQ(p.X, 511.6F);
  // The move uses the speed from before gravity: 757 - 3 is exactly 754, not 754.0198. Only then
  // does the draw of 99 add 99 / 5000 = 0.0198 to DY.
  EXPECT_EQ(p.Y, 754.0F);
  EXPECT_FLOAT_EQ(p.DY, -3.0F + 0.0198F);
}

// One flying particle, moved by one tick with a gravity draw of 50 (0.01 px per tick).
struct FlightCase {
  const char* name;
  TParticle before;
  std::vector<Call> calls;
  // The expected state after the tick. DX and Size have no field here because flight must leave
  // them as they were.
  float x, y, dy;
  int color;
};

void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

class Flight : public testing::TestWithParam<FlightCase> {};

TEST_P(Flight, ErasesMovesAcceleratesFadesAndDraws) {
  const FlightCase& c = GetParam();
  ParticleTable table = StartedTable();
  table.ParticleCount = 1;
  table.Particles[0] = c.before;
  ScriptedRandom random{{45, 0}, {100, 50}};
  RecordingCanvas canvas;
  AnimationTick(table, canvas, random);
  EXPECT_EQ(canvas.calls, c.calls);
  const TParticle& p = table.Particles[0];
  EXPECT_FLOAT_EQ(p.X, c.x);
  EXPECT_FLOAT_EQ(p.Y, c.y);
  EXPECT_FLOAT_EQ(p.DY, c.dy);
  EXPECT_EQ(p.Color, c.color);
  EXPECT_EQ(p.DX, c.before.DX);
  EXPECT_EQ(p.Size, c.before.Size);
}

using RC = RecordingCanvas;
constexpr int kBlue = 0xFF0000;
// The integer as a whole is divided by 1.03, not channel by channel: 16711680 / 1.03 =
// 16224932.04, cut to 16224932. What blue loses in part spills into green and red.
constexpr int kBlueFaded = 0xF792A4; // blue 247, green 146, red 164

// Sizes 1, 3 and 6 fade; 0, 4, 5 and 7 keep their colour. From size 3 up the shape is an ellipse
// whose box runs from the truncated position to that plus the size: 100.7 gives 100 to 104, and
// 101.2 after the move gives 101 to 105. Truncation goes toward zero, so x = -0.5 erases column 0
// and -1.5 draws column -1.
INSTANTIATE_TEST_SUITE_P(
    Table, Flight,
    testing::Values(
        FlightCase{"pixel_keeps_colour", {10.5F, 20.25F, 1.5F, -2.0F, 0, kBlue},
                   {RC::PixelAt(10, 20, 0), RC::PixelAt(12, 18, kBlue)}, 12.0F, 18.25F, -1.99F, kBlue},
        FlightCase{"fading_pixel", {10.5F, 20.25F, 1.5F, -2.0F, 1, kBlue},
                   {RC::PixelAt(10, 20, 0), RC::PixelAt(12, 18, kBlueFaded)}, 12.0F, 18.25F, -1.99F, kBlueFaded},
        FlightCase{"black_stays_black", {10.0F, 20.0F, 0.0F, 0.0F, 1, 0},
                   {RC::PixelAt(10, 20, 0), RC::PixelAt(10, 20, 0)}, 10.0F, 20.0F, 0.01F, 0},
        FlightCase{"trunc_toward_zero_near_the_left_edge", {-0.5F, 5.9F, -1.0F, 0.0F, 1, 1000},
                   {RC::PixelAt(0, 5, 0), RC::PixelAt(-1, 5, 970)}, -1.5F, 5.9F, 0.01F, 970},
        FlightCase{"fading_ellipse", {100.0F, 200.0F, 0.5F, 1.0F, 3, kBlue},
                   {RC::FillWith(0), RC::EllipseIn(100, 200, 103, 203), RC::FillWith(kBlueFaded), RC::EllipseIn(100, 201, 103, 204)},
                   100.5F, 201.0F, 1.01F, kBlueFaded},
        FlightCase{"ellipse_4_keeps_colour", {100.7F, 200.0F, 0.5F, 1.0F, 4, kBlue},
                   {RC::FillWith(0), RC::EllipseIn(100, 200, 104, 204), RC::FillWith(kBlue), RC::EllipseIn(101, 201, 105, 205)},
                   101.2F, 201.0F, 1.01F, kBlue},
        FlightCase{"ellipse_5_keeps_colour", {10.0F, 10.0F, 0.0F, 0.0F, 5, kBlue},
                   {RC::FillWith(0), RC::EllipseIn(10, 10, 15, 15), RC::FillWith(kBlue), RC::EllipseIn(10, 10, 15, 15)},
                   10.0F, 10.0F, 0.01F, kBlue},
        FlightCase{"ellipse_6_fades", {10.0F, 10.0F, 0.0F, 0.0F, 6, kBlue},
                   {RC::FillWith(0), RC::EllipseIn(10, 10, 16, 16), RC::FillWith(kBlueFaded), RC::EllipseIn(10, 10, 16, 16)},
                   10.0F, 10.0F, 0.01F, kBlueFaded},
        FlightCase{"ellipse_7_keeps_colour", {10.0F, 10.0F, 0.0F, 0.0F, 7, kBlue},
                   {RC::FillWith(0), RC::EllipseIn(10, 10, 17, 17), RC::FillWith(kBlue), RC::EllipseIn(10, 10, 17, 17)},
                   10.0F, 10.0F, 0.01F, kBlue}),
    CaseName());

TEST(Flight, SlotsAreVisitedInAscendingOrderSoALaterEraseCoversAnEarlierDraw) {
  ParticleTable table = StartedTable();
  table.ParticleCount = 2;
  table.Particles[0] = TParticle{50.0F, 50.0F, 1.0F, 0.0F, 0, 0x111111}; // moves onto (51, 50)
  table.Particles[1] = TParticle{51.0F, 50.0F, 0.0F, 5.0F, 0, 0x222222}; // erases (51, 50)
  ScriptedRandom random{{45, 0}, {100, 0}, {100, 0}};
  RecordingCanvas canvas;
  AnimationTick(table, canvas, random);
  // Each slot is erased and drawn before the next is touched, so slot 1 blacks out the pixel slot
  // 0 has just drawn. Erasing both slots first and drawing afterwards would leave it visible and
  // fail here.
  EXPECT_EQ(canvas.calls, (std::vector<Call>{RC::PixelAt(50, 50, 0), RC::PixelAt(51, 50, 0x111111), RC::PixelAt(51, 50, 0),
                                             RC::PixelAt(51, 55, 0x222222)}));
}

TEST(Fade, TheBrightestLaunchColourReachesBlackAfterExactly463Fades) {
  ParticleTable table = StartedTable();
  table.ParticleCount = kMaxParticles; // no activation draw
  for (TParticle& p : table.Particles) {
    p = TParticle{300.0F, 300.0F, 0.0F, 0.0F, 1, kWhite - 1};
  }
  RecordingCanvas canvas;
  int fades = 0;
  while (table.Particles[0].Color > 0 && fades < 1000) {
    ScriptedRandom random;
    for (int i = 0; i < kMaxParticles; ++i) {
      random.Then(100, 0);
    }
    AnimationTick(table, canvas, random);
    ++fades;
    EXPECT_GE(table.Particles[0].Color, 0);
  }
  // Truncation takes at least 1 off a positive colour, so the fade cannot stall. From 34 down it
  // loses exactly 1 each time: 34 / 1.03 = 33.01 gives 33, and 1 / 1.03 = 0.97 gives 0.
  EXPECT_EQ(fades, 463) << "fades until the colour reached 0, at " << table.Particles[0].Color;
}

TEST(Fade, EveryColourUpToWhiteFadesExactlyAsTheLongDoubleDivisionGives) {
  int mismatches = 0;
  // All 16777216 colours are compared but only mismatches are counted, which keeps it to a single
  // assertion.
  for (int color = 0; color <= kWhite; ++color) {
    mismatches += particles::FadedColor(color) != runtime::Trunc(color / 1.03L) ? 1 : 0;
  }
  EXPECT_EQ(mismatches, 0);
}

struct BoundsCase {
  const char* name;
  float x, y;
  int size;
  bool inside;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class Bounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, EqualityCountsAsInsideAndSizeWidensTheLeftAndTopEdges) {
  const BoundsCase& c = GetParam();
  TParticle p{c.x, c.y, 0.0F, 0.0F, static_cast<std::uint8_t>(c.size), 1};
  EXPECT_EQ(InBounds(p, kWidth, kHeight), c.inside) << "x " << c.x << " y " << c.y << " size " << c.size;
}

// The right and bottom limits stay at the screen size, while the left and top limits move out to
// -2 x size: -2 for size 1, -14 for size 7. nextafter gives the adjacent float, so a limit and the
// first value beyond it are both tried.
INSTANTIATE_TEST_SUITE_P(
    Table, Bounds,
    testing::Values(BoundsCase{"top_left_corner", 0.0F, 0.0F, 0, true},
                    BoundsCase{"bottom_right_corner", 1023.0F, 767.0F, 0, true},
                    BoundsCase{"just_past_the_right_edge", std::nextafter(1023.0F, 2000.0F), 0.0F, 0, false},
                    BoundsCase{"just_past_the_bottom_edge", 0.0F, std::nextafter(767.0F, 2000.0F), 0, false},
                    BoundsCase{"parked_slot", -1.0F, 5.0F, 0, false},
                    BoundsCase{"just_left_of_the_left_edge", std::nextafter(0.0F, -1.0F), 5.0F, 0, false},
                    BoundsCase{"size_1_widens_left_and_top", -2.0F, -2.0F, 1, true},
                    BoundsCase{"size_1_past_its_widened_left_edge", -2.01F, 0.0F, 1, false},
                    BoundsCase{"size_7_widens_left_and_top", -14.0F, -14.0F, 7, true},
                    BoundsCase{"size_7_past_its_widened_left_edge", -14.5F, 0.0F, 7, false},
                    BoundsCase{"size_7_bottom_right_corner", 1023.0F, 767.0F, 7, true},
                    BoundsCase{"size_7_past_the_right_edge", 1024.0F, 10.0F, 7, false}),
    CaseName());

TEST(Bounds, AParticleExactlyOnTheRightAndBottomEdgesIsStillFlown) {
  ParticleTable table = StartedTable();
  table.ParticleCount = 1;
  table.Particles[0] = TParticle{1023.0F, 767.0F, 0.0F, 0.0F, 0, 9};
  ScriptedRandom random{{45, 0}, {100, 0}};
  RecordingCanvas canvas;
  AnimationTick(table, canvas, random);
  // The last pixel of a 1023 x 767 screen is (1022, 766), yet the tick passes (1023, 767) on. A
  // canvas therefore has to cope with coordinates just outside the picture.
  EXPECT_EQ(canvas.calls, (std::vector<Call>{RC::PixelAt(1023, 767, 0), RC::PixelAt(1023, 767, 9)}));
}

} // namespace
