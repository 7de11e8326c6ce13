/*
 * Holds the vector kernels for row colouring and dithering to the results of the scalar path, bit
 * for bit. Each test runs its input in KernelMode::Scalar to get the wanted output, then again in
 * each wide mode the machine offers. RowFixture supplies the planes, palette and blend table, and
 * kRuns the column ranges. The kernel mode is shared state that stays in force until changed, so
 * it has to be set before the call it is meant for.
 */
#include "colour/row_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "colour/blend_table.h"
#include "engine/kernel_mode.h"

namespace {

// A failing ASSERT returns from the test at once; the destructor still puts the mode back to Auto,
// so a forced mode does not leak into later tests.
struct ModeGuard {
  ~ModeGuard() { SetKernelMode(KernelMode::Auto); }
};

// On a machine with neither instruction set the list is empty, and the tests then run only the
// scalar path and compare nothing.
std::vector<KernelMode> WideModes() {
  std::vector<KernelMode> modes;
  if (KernelModeAvailable(KernelMode::Avx2)) modes.push_back(KernelMode::Avx2);
  if (KernelModeAvailable(KernelMode::Avx512)) modes.push_back(KernelMode::Avx512);
  return modes;
}

// One plane row with every kind of cell the colourizer meets: not computed,
// inside, exact, checked and supersampled (with coverage), counts below,
// inside and above the colour range, fractions at and past their ends (NaN
// included), shades unlit, fresh (-1), whole and fractional, and lit past
// the usual 10000.
struct RowFixture {
  static constexpr int kWidth = 203;  // no multiple of any vector width
  static constexpr int kLength = 48;  // palette entries in use
  std::vector<std::uint32_t> it;
  std::vector<float> sm, sd;
  std::vector<std::uint8_t> cv;
  std::vector<std::uint32_t> table;
  BlendTable blend;

  RowFixture() {
    // A fixed seed repeats the row from run to run, so a reported column can be looked at again.
    // The draws share one generator: an added or removed draw changes the cells after it.
    std::mt19937 random(20261217u);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::uint8_t states[] = {kStateNotComputed,
                                   kStateExact,
                                   kStateChecked,
                                   kStateFinal,
                                   kStateStale,
                                   kStateCoarseEstimate,
                                   kStateChecked | kStateFinal};
    const std::uint32_t counts[] = {0, 1, 3, 5, 6, 40, 77, 104, 105, 106, 500, 0xFFFFFF};
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.999999f,
                               1.0f, -0.5f, 2.0f, std::numeric_limits<float>::quiet_NaN()};
    const float shades[] = {-1.0f, 0.0f, 10000.999f, 10000.0f, 5000.25f, 0.75f, 20000.5f, 12.5f};
    for (int x = 0; x < kWidth; ++x) {
      // The special values come at steps of 3, 4, 5 and 7, which share no factor, so they meet in
      // changing combinations: column 12 has a listed count and fraction, column 15 a listed count
      // and shade.
      const std::uint32_t count = x % 3 == 0 ? counts[pick(12)] : 1 + random() % 120;
      it.push_back(PackCell(count, states[pick(7)]));
      sm.push_back(x % 4 == 0 ? fractions[pick(8)] : static_cast<float>(random() % 1000) / 1000.0f);
      sd.push_back(x % 5 == 0 ? shades[pick(8)]
                              : static_cast<float>(random() % 10001) +
                                    static_cast<float>(random() % 1000) / 1000.0f);
      cv.push_back(x % 7 == 0 ? static_cast<std::uint8_t>(pick(2) * 255)
                              : static_cast<std::uint8_t>(random()));
    }
    for (int i = 0; i < kLength + 4; ++i)
      table.push_back(static_cast<std::uint32_t>(random()) & 0xFFFFFFu);
    BuildBlendTable(blend, 0.7);
  }

  RowInput Input() const {
    const int lo = 4;
    const int range = 100;
    return {it.data(),
            sm.data(),
            sd.data(),
            cv.data(),
            table.data(),
            blend.weight.data(),
            blend.wide.data(),
            static_cast<float>(lo),
            1.0f / (static_cast<float>(range) / static_cast<float>(kLength - 2)),
            static_cast<float>(kLength - 1),
            kLength - 1,
            120};
  }
};

// Runs that start at several columns and end short of the row's end, so that
// every lane position meets every kind of cell and the tails differ.
struct RowRun {
  int x0, n;
};
// With 8 lanes, 203 leaves a tail of 3 and 150 one of 6; 64 leaves none at 8 or 16 lanes, and 15
// is one short of a 16-lane vector. The last run, 190 + 13, reaches the row's final column.
constexpr RowRun kRuns[] = {{0, RowFixture::kWidth}, {3, 150}, {17, 64}, {1, 15}, {190, 13}};

TEST(RowPixels, EveryKernelModeGivesTheOnePixelFineValues) {
  ModeGuard guard;
  const RowFixture row;
  const RowInput in = row.Input();
  const Shade16 bg{40000, 1234, 65280};
  for (const RowRun run : kRuns) {
    for (unsigned flags = 0; flags < kValueFlagCombinations; ++flags) {
      // The three channels lie one after another, n values each, and are indexed from the run's
      // start, not from column 0.
      std::vector<std::uint32_t> want(3 * static_cast<std::size_t>(run.n));
      SetKernelMode(KernelMode::Scalar);
      FinePixels(flags, in, bg, run.x0, run.n,
                 {want.data(), want.data() + run.n, want.data() + 2 * run.n});
      for (KernelMode mode : WideModes()) {
        // The filler makes an entry that the kernel failed to write differ from the wanted value.
        std::vector<std::uint32_t> got(want.size(), 0xDEADBEEFu);
        SetKernelMode(mode);
        FinePixels(flags, in, bg, run.x0, run.n,
                   {got.data(), got.data() + run.n, got.data() + 2 * run.n});
        for (std::size_t k = 0; k < want.size(); ++k) {
          const int x = run.x0 + static_cast<int>(k % static_cast<std::size_t>(run.n));
          ASSERT_EQ(got[k], want[k])
              << KernelModeName(mode) << " flags " << flags << " run " << run.x0 << "+" << run.n
              << " channel " << k / static_cast<std::size_t>(run.n) << " x " << x;
        }
      }
    }
  }
}

TEST(RowPixels, EveryKernelModeGivesTheOnePixelNormalColoursAndKeepsTheTopByte) {
  ModeGuard guard;
  const RowFixture row;
  const RowInput in = row.Input();
  const std::uint32_t bg = 0x00406080u;
  std::vector<std::uint32_t> old(RowFixture::kWidth);
  std::vector<std::uint32_t> before(RowFixture::kWidth);
  std::mt19937 random(7u);
  for (std::uint32_t& v : old) v = static_cast<std::uint32_t>(random());
  for (std::uint32_t& v : before) v = static_cast<std::uint32_t>(random());
  for (const RowRun run : kRuns) {
    for (unsigned flags = 0; flags < 2 * kDissolve; ++flags) {
      std::vector<std::uint32_t> want = before;
      SetKernelMode(KernelMode::Scalar);
      // The output pointer here is that of the whole row, unlike with FinePixels, so the loop
      // below can check the columns outside the run as well.
      NormalPixels(flags, in, bg, run.x0, run.n, want.data(), old.data());
      for (KernelMode mode : WideModes()) {
        std::vector<std::uint32_t> got = before;
        SetKernelMode(mode);
        NormalPixels(flags, in, bg, run.x0, run.n, got.data(), old.data());
        for (int x = 0; x < RowFixture::kWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(x);
          ASSERT_EQ(got[i], want[i]) << KernelModeName(mode) << " flags " << flags << " run "
                                     << run.x0 << "+" << run.n << " x " << x;
          // Outside the run nothing moves; inside only the colour does.
          if (x < run.x0 || x >= run.x0 + run.n) {
            ASSERT_EQ(got[i], before[i]) << x;
          } else {
            ASSERT_EQ(got[i] >> 24, before[i] >> 24) << x;
          }
        }
      }
    }
  }
}

// Values near the top of the scale (where a carried error would wrap a
// byte), past it (light above 10000), and everywhere else; the error runs
// from one run into the next.
TEST(RowPixels, EveryKernelModeDithersAsOnePixelAtATime) {
  ModeGuard guard;
  constexpr int kWidth = 203;
  std::mt19937 random(11u);
  std::vector<std::uint32_t> wide[3];
  std::vector<std::uint16_t> kept[3];
  // With an error of 255 carried in, 65280 becomes 65535, whose high byte is still 255, while
  // 65535 becomes 65790, where bits 8 to 15 are 0 unless the value is held at the top.
  const std::uint32_t edges[] = {0, 255, 256, 65279, 65280, 65535, 70000, 1000000};
  for (int c = 0; c < 3; ++c) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t v = x % 4 == 0 ? edges[random() % 8] : random() % 65536;
      wide[c].push_back(v);
      kept[c].push_back(static_cast<std::uint16_t>(random()));
    }
  }
  std::vector<std::uint32_t> old(kWidth);
  std::vector<std::uint32_t> before(kWidth);
  for (std::uint32_t& v : old) v = static_cast<std::uint32_t>(random());
  for (std::uint32_t& v : before) v = static_cast<std::uint32_t>(random());
  // Starts non-zero and different in each channel, so an ignored or swapped carry shows.
  const Carry in{17, 255, 3};
  // Dithers the runs one after another, the error carried between them.
  auto dither = [&](KernelMode mode, bool keptValues, const std::uint32_t* oldRow) {
    SetKernelMode(mode);
    std::vector<std::uint32_t> dst = before;
    Carry carry = in;
    // The runs join without a gap, 37 + 3 + 160 + 3 = 203, and must go left to right because each
    // takes the error the previous one left. Runs of 3 are shorter than a vector.
    for (const RowRun run : {RowRun{0, 37}, RowRun{37, 3}, RowRun{40, 160}, RowRun{200, 3}}) {
      const std::size_t at = static_cast<std::size_t>(run.x0);
      if (keptValues) {
        // The channel pointers are moved to the run's start, while dst and oldRow stay at column 0
        // and get the offset through x0.
        DitherPixels(ChannelRun<std::uint16_t>{kept[0].data() + at, kept[1].data() + at,
                                               kept[2].data() + at},
                     run.n, carry, dst.data(), oldRow, 77, run.x0);
      } else {
        DitherPixels(ChannelRun<std::uint32_t>{wide[0].data() + at, wide[1].data() + at,
                                               wide[2].data() + at},
                     run.n, carry, dst.data(), oldRow, 77, run.x0);
      }
    }
    // Appending the final carry makes the one comparison cover it too: right pixels with a wrong
    // leftover error still fail.
    dst.push_back(carry.r);
    dst.push_back(carry.g);
    dst.push_back(carry.b);
    return dst;
  };
  for (bool keptValues : {false, true}) {
    const std::uint32_t* oldRows[] = {nullptr, old.data()};
    for (const std::uint32_t* oldRow : oldRows) {
      const std::vector<std::uint32_t> want = dither(KernelMode::Scalar, keptValues, oldRow);
      for (KernelMode mode : WideModes()) {
        EXPECT_EQ(dither(mode, keptValues, oldRow), want)
            << KernelModeName(mode) << (keptValues ? " 16-bit" : " 32-bit")
            << (oldRow ? " over the old row" : "");
      }
    }
  }
}

}  // namespace
