// The explorer's deep views: entering below 1e-13, folding every move into
// the decimal centre, leaving above it, what a location file gets.
#include "app/deep_explorer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../engine/frame_harness.h"
#include "app/view_geometry.h"
#include "engine/deep_local_frame.h"
#include "engine/pan_view.h"
#include "persist/location_text.h"
#include "support/blocking_precision.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
constexpr double kRefH = kSaverReferenceHeight;

// Arithmetic in double, recording what the explorer asked for: the
// explorer's bookkeeping is what is tested, not the precision.
class RecordingPrecision final : public DeepPrecision {
 public:
  bool MakeReference(const DeepLocation& view, int, int, double, int maxIt,
                     DeepReference& out) override {
    ++references;
    limits.push_back(maxIt);
    if (fail) return false;
    out = {};
    out.centreRe = std::strtod(view.centreRe.c_str(), nullptr);
    out.centreIm = std::strtod(view.centreIm.c_str(), nullptr);
    out.orbit.re = {0.0, out.centreRe};
    out.orbit.im = {0.0, out.centreIm};
    out.limit = maxIt;
    return true;
  }
  bool MoveCentre(DeepLocation& view, Complex2 offset) override {
    moves.push_back(offset);
    view.centreRe = ExactDecimal(std::strtod(view.centreRe.c_str(), nullptr) + offset.re);
    view.centreIm = ExactDecimal(std::strtod(view.centreIm.c_str(), nullptr) + offset.im);
    return true;
  }
  int references = 0;
  std::vector<int> limits;
  std::vector<Complex2> moves;
  bool fail = false;
};

// An ordinary view whose middle pixel shows (re, im).
FractalLocation ViewAbout(double re, double im, double zoom) {
  FractalLocation l;
  l.Zoom = zoom;
  l.Limit = 500;
  const PixelSteps steps = ComputePixelSteps(l, kRefH);
  l.AValue = re - (kW / 2) * steps.column.re - (kH / 2) * steps.row.re;
  l.BValue = im - (kW / 2) * steps.column.im - (kH / 2) * steps.row.im;
  return l;
}

struct Explorer {
  RecordingPrecision precision;
  DeepExplorer deep{precision};
  FrameHarness frame{kW, kH, 1};
  Settings settings;
  void Prepare(bool dragging = false) {
    deep.Prepare(settings, *frame.renderer, kW, kH, kRefH, dragging);
  }
};

TEST(DeepExplorer, EntersBelowKMinZoomAtTheDoubleCentreAndLeavesAboveIt) {
  Explorer e;
  const double re = -0.7436438870371589, im = 0.1318259042053123;
  e.settings.location = ViewAbout(re, im, kMinZoom);
  e.Prepare();
  EXPECT_FALSE(e.deep.Active());
  EXPECT_EQ(e.precision.references, 0);

  // A wheel step below 1e-13: the middle pixel's point becomes the centre.
  e.settings.location.Zoom = kMinZoom / 2;
  const Complex2 middle = PixelToComplex(e.settings.location, kRefH, kW / 2, kH / 2);
  e.Prepare();
  ASSERT_TRUE(e.deep.Active());
  EXPECT_TRUE(DeepExplorer::IsLocalFrame(e.settings.location));
  EXPECT_EQ(std::strtod(e.settings.deep.centreRe.c_str(), nullptr), middle.re);
  EXPECT_EQ(std::strtod(e.settings.deep.centreIm.c_str(), nullptr), middle.im);
  EXPECT_EQ(e.settings.deep.zoom, kMinZoom / 2);
  const Complex2 local = LocalFrameMiddle(e.settings.location, kW, kH, kRefH);
  EXPECT_EQ(local.re, 0.0);
  EXPECT_EQ(local.im, 0.0);
  EXPECT_EQ(e.frame.renderer->DeepView() != nullptr, true);
  EXPECT_EQ(e.precision.references, 1);

  // Nothing moved: no new reference.
  e.Prepare();
  EXPECT_EQ(e.precision.references, 1);

  // Back above 1e-13 (a zoom drag about the middle): the ordinary view
  // about the same centre.
  ZoomAboutPixel(e.settings.location, kRefH, kW / 2, kH / 2, 4.0, kMinDeepZoom);
  e.Prepare();
  EXPECT_FALSE(e.deep.Active());
  EXPECT_FALSE(DeepExplorer::IsLocalFrame(e.settings.location));
  EXPECT_FALSE(e.settings.deep.Active());
  EXPECT_EQ(e.frame.renderer->DeepView(), nullptr);
  const Complex2 back = PixelToComplex(e.settings.location, kRefH, kW / 2, kH / 2);
  EXPECT_NEAR(back.re, middle.re, 1e-15);
  EXPECT_NEAR(back.im, middle.im, 1e-15);
}

// Every move is folded into the decimal centre once it ends; a pan in
// progress waits, its offsets stay a few pictures wide.
TEST(DeepExplorer, FoldsEveryMoveIntoTheCentreOnceItEnds) {
  Explorer e;
  e.settings.deep = {"0", "1", 1e-40, 0, {}};
  e.settings.location = ViewAbout(0.0, 1.0, kMinZoom);
  e.settings.deep.ordinary = e.settings.location;  // as a file filed them
  e.Prepare();
  ASSERT_TRUE(e.deep.Active());
  EXPECT_EQ(e.settings.location.Zoom, 1e-40);
  EXPECT_EQ(e.settings.deep.centreRe, "0");  // a filed centre is kept as it is

  const PixelSteps steps = ComputePixelSteps(e.settings.location, kRefH);
  GridOrigin origin;
  PanView(e.settings.location, kRefH, &e.frame.planes, 5, -3, false, 8, origin);  // right, up
  e.Prepare(true);
  EXPECT_TRUE(e.precision.moves.empty());
  e.Prepare(false);
  ASSERT_EQ(e.precision.moves.size(), 1u);
  EXPECT_DOUBLE_EQ(e.precision.moves[0].re, -5 * steps.column.re + 3 * steps.row.re);
  EXPECT_DOUBLE_EQ(e.precision.moves[0].im, -5 * steps.column.im + 3 * steps.row.im);
  EXPECT_EQ(LocalFrameMiddle(e.settings.location, kW, kH, kRefH), (Complex2{0.0, 0.0}));
  EXPECT_EQ(e.precision.references, 2);

  // A raised limit the orbit does not cover asks for a longer one.
  e.settings.location.Limit = 4000;
  e.Prepare();
  EXPECT_EQ(e.precision.references, 3);
  EXPECT_EQ(e.precision.limits.back(), 4000);
}

// A view put in whole while deep (the slideshow, a dropped file) is an
// ordinary view: it is taken as it is, not moved by the deep centre.
TEST(DeepExplorer, AViewPutInWholeEndsTheDeepView) {
  Explorer e;
  e.settings.location = ViewAbout(-0.75, 0.1, kMinZoom / 4);
  e.Prepare();
  ASSERT_TRUE(e.deep.Active());
  const FractalLocation fresh = ViewAbout(-0.5, 0.0, 3.0);
  e.settings.location = fresh;
  e.Prepare();
  EXPECT_FALSE(e.deep.Active());
  EXPECT_EQ(e.settings.location, fresh);
  EXPECT_EQ(e.frame.renderer->DeepView(), nullptr);

  // A reference that cannot be made ends the deep view too.
  e.precision.fail = true;
  e.settings.location = ViewAbout(-0.75, 0.1, kMinZoom / 4);
  e.Prepare();
  EXPECT_FALSE(e.deep.Active());
  EXPECT_FALSE(DeepExplorer::IsLocalFrame(e.settings.location));
  EXPECT_EQ(e.frame.renderer->DeepView(), nullptr);
}

TEST(DeepExplorer, FilesTheDeepLinesBesideTheClampedView) {
  Explorer e;
  e.settings.deep = {
      "-0.74364388703715887077806454349364257504760996", "0.131825904205312292821", 3e-20, 0, {}};
  e.settings.location = ViewAbout(-0.7436438870371589, 0.1318259042053123, kMinZoom);
  e.settings.deep.ordinary = e.settings.location;
  e.Prepare();
  ASSERT_TRUE(e.deep.Active());
  const Settings filed = e.deep.Filed(e.settings, kW, kH, kRefH);
  EXPECT_EQ(filed.location.Zoom, kMinZoom);
  EXPECT_EQ(filed.location.DDouble, 0);
  EXPECT_EQ(filed.deep.zoom, 3e-20);
  const Complex2 middle = PixelToComplex(filed.location, kRefH, kW / 2, kH / 2);
  EXPECT_NEAR(middle.re, -0.7436438870371589, 1e-15);
  const std::u16string text = FormatLocationText(filed);
  EXPECT_NE(text.find(u"CentreRe=-0.74364388703715887077806454349364257504760996"),
            std::u16string::npos);
  // Undo puts that text back in whole, over whatever is on show: the deep
  // view comes back from its lines.
  const std::string centre = e.settings.deep.centreRe;
  ZoomAboutPixel(e.settings.location, kRefH, 3, 4, 0.5, kMinDeepZoom);
  e.Prepare();
  ASSERT_NE(e.settings.deep.centreRe, centre);
  const std::u16string_view view = text;
  ASSERT_TRUE(ReadLocationText(e.settings, nullptr, &view, nullptr));
  e.Prepare();
  EXPECT_TRUE(e.deep.Active());
  EXPECT_EQ(e.settings.deep.centreRe, centre);
  EXPECT_EQ(e.settings.location.Zoom, 3e-20);
  EXPECT_TRUE(DeepExplorer::IsLocalFrame(e.settings.location));

  // Outside a deep view the settings are filed as they are.
  Explorer plain;
  plain.settings.location = ViewAbout(-0.5, 0.0, 3.0);
  EXPECT_EQ(plain.deep.Filed(plain.settings, kW, kH, kRefH).location, plain.settings.location);
}

// The explorer goes down to kMinDeepZoom: a file from further down (a zoom
// with a power of ten) opens there, about its own centre, in a local frame
// of plain doubles.
TEST(DeepExplorer, AFileBelowTheDeepestZoomOpensThere) {
  Explorer e;
  e.settings.deep = {"-1.5e-501", "1", 0.5, -500, {}};
  e.settings.location = ViewAbout(0.0, 1.0, kMinZoom);
  e.settings.deep.ordinary = e.settings.location;
  e.Prepare();
  ASSERT_TRUE(e.deep.Active());
  EXPECT_EQ(e.settings.deep.zoomExponent, 0);
  EXPECT_EQ(e.settings.deep.zoom, kMinDeepZoom);
  EXPECT_EQ(e.settings.deep.centreRe, "-1.5e-501");
  EXPECT_EQ(e.settings.location.Zoom, kMinDeepZoom);
  EXPECT_EQ(e.precision.references, 1);
  const Complex2 local = LocalFrameMiddle(e.settings.location, kW, kH, kRefH);
  EXPECT_EQ(local.re, 0.0);
  EXPECT_EQ(local.im, 0.0);
}

// References made in the background, handed to the owner through a queue as
// the core's owner rule does.
struct BackgroundExplorer {
  BackgroundExplorer() {
    started = deep.MakeInBackground([this](std::shared_ptr<ReferenceResult> r) {
      std::lock_guard<std::mutex> hold(lock);
      handed.push_back(std::move(r));
    });
  }
  ~BackgroundExplorer() {
    precision.ReleaseAll();
    deep.StopBackground();
  }
  // The owner's step: what was handed over, then Prepare.
  void Prepare() {
    std::vector<std::shared_ptr<ReferenceResult>> due;
    {
      std::lock_guard<std::mutex> hold(lock);
      due.swap(handed);
    }
    for (auto& r : due) deep.Deliver(std::move(r));
    deep.Prepare(settings, *frame.renderer, kW, kH, kRefH, false);
  }
  // Releases one reference and steps the owner until its result is handed.
  void ReleaseOne() {
    precision.Release();
    deep.WaitForReference(10000);
    Prepare();
  }
  double ReferenceRe() const { return frame.renderer->DeepView()->centreRe; }

  BlockingPrecision precision;
  DeepExplorer deep{precision};
  FrameHarness frame{kW, kH, 1};
  Settings settings;
  std::mutex lock;
  std::vector<std::shared_ptr<ReferenceResult>> handed;
  bool started = false;
};

// While a reference is made the frame waits; views that moved on meanwhile
// ask again, only the newest request is made next, and only a result that
// matches the view on show is applied.
TEST(DeepExplorer, AppliesOnlyTheBackgroundReferenceThatMatchesTheView) {
  BackgroundExplorer e;
  ASSERT_TRUE(e.started);
  e.settings.location = ViewAbout(-0.75, 0.1, kMinZoom / 2);
  e.Prepare();
  ASSERT_TRUE(e.deep.Active());
  EXPECT_TRUE(e.deep.ReferenceWaiting());
  EXPECT_EQ(e.frame.renderer->DeepView(), nullptr);
  ASSERT_TRUE(e.precision.WaitStarted(1));

  // Two moves while the first reference is being made: the second replaces
  // the first before it starts.
  GridOrigin origin;
  PanView(e.settings.location, kRefH, &e.frame.planes, 5, 0, false, 8, origin);
  e.Prepare();
  PanView(e.settings.location, kRefH, &e.frame.planes, 7, 0, false, 8, origin);
  e.Prepare();
  const std::string last = e.settings.deep.centreRe;
  EXPECT_TRUE(e.deep.ReferenceWaiting());

  // The first reference ends: it is for a centre left behind, and dropped.
  e.ReleaseOne();
  EXPECT_EQ(e.frame.renderer->DeepView(), nullptr);
  EXPECT_TRUE(e.deep.ReferenceWaiting());
  ASSERT_TRUE(e.precision.WaitStarted(2));

  // The newest ends: it matches, and the frame goes on around it.
  e.ReleaseOne();
  EXPECT_FALSE(e.deep.ReferenceWaiting());
  ASSERT_NE(e.frame.renderer->DeepView(), nullptr);
  EXPECT_EQ(e.ReferenceRe(), std::strtod(last.c_str(), nullptr));
  EXPECT_EQ(e.precision.Started(), 2);

  // A raised limit waits for a longer orbit; the old one stays set until
  // then, and is replaced when it comes.
  e.settings.location.Limit = 4000;
  e.Prepare();
  EXPECT_TRUE(e.deep.ReferenceWaiting());
  ASSERT_TRUE(e.precision.WaitStarted(3));
  e.ReleaseOne();
  EXPECT_FALSE(e.deep.ReferenceWaiting());
  EXPECT_EQ(e.frame.renderer->DeepView()->limit, 4000);

  // A result that comes after the view left the deep zoom is dropped.
  e.settings.location.Limit = 8000;
  e.Prepare();
  ASSERT_TRUE(e.precision.WaitStarted(4));
  e.settings.location = ViewAbout(-0.5, 0.0, 3.0);
  e.Prepare();
  EXPECT_FALSE(e.deep.Active());
  e.ReleaseOne();
  EXPECT_FALSE(e.deep.Active());
  EXPECT_EQ(e.frame.renderer->DeepView(), nullptr);
  EXPECT_FALSE(e.deep.ReferenceWaiting());
}

TEST(ExactDecimal, EveryDigitOfTheDouble) {
  EXPECT_EQ(ExactDecimal(0.1), "1.000000000000000055511151231257827021181583404541015625e-01");
  EXPECT_EQ(ExactDecimal(-0.75), "-7.5e-01");
  EXPECT_EQ(ExactDecimal(0.0), "0e+00");
  for (const double v : {-0.7436438870371589, 1e-20, 3.0, -1.9999999999999998}) {
    const std::string text = ExactDecimal(v);
    EXPECT_TRUE(IsDeepDecimal(text)) << text;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
  }
}

}  // namespace
