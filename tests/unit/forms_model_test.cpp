#include <gtest/gtest.h>

#include "ui/application.h"
#include "ui/headless/driver.h"

namespace {

// What outlives the forms: their loads, and whether a handler that unloaded
// its own form ran to its end.
struct Record {
  int loads = 0;
  bool self_unload_finished = false;
};

class Probe final : public ui::Form {
 public:
  explicit Probe(ui::Application& app, std::string name, Record* record)
      : Form(app, std::move(name), "Probe", {0, 0, 40, 10}), record_(record) {
    auto& box = Add<ui::TextBox>("Box", {1, 1, 20, 1});
    box.on_change = [this] { ++changes; };
    box.on_key_press = [this](int& ch) {
      if (ch == 'x') ch = 0;                 // swallowed
      if (ch >= 'a' && ch <= 'z') ch -= 32;  // upper-cased before insertion
      if (ch == ui::kKeyReturn) Unload();    // Enter closes the form
    };
    AddButton("Go", {1, 3, 6, 1}, "Go", 'g').on_click = [this] { ++clicks; };
    AddButton("Self", {8, 3, 6, 1}, "Self").on_click = [this] {
      Unload();
      // The object lives until the event is done.
      record_->self_unload_finished = control("Self").caption() == "Self";
    };
    Add<ui::Picture>("Pic", {1, 5, 10, 2});
    auto& fast = AddTimer("Fast", 1, false);
    fast.on_timer = [this] { ++fast_ticks; };
    auto& slow = AddTimer("Slow", 250, false);
    slow.on_timer = [this] { ++slow_ticks; };
  }
  void Load() override { ++record_->loads; }

  int changes = 0, clicks = 0, fast_ticks = 0, slow_ticks = 0;

 private:
  Record* record_;
};

class FormsModelTest : public ::testing::Test {
 protected:
  FormsModelTest()
      : driver_(
            app_, [this] { return now_; }, [this](double ms) { now_ += ms; }) {
    app_.Register("Probe", [this](ui::Application& a) {
      return std::make_unique<Probe>(a, "Probe", &record_);
    });
    app_.Register("Other", [this](ui::Application& a) {
      return std::make_unique<Probe>(a, "Other", &record_);
    });
    app_.Register("Small", [this](ui::Application& a) {
      auto f = std::make_unique<Probe>(a, "Small", &record_);
      f->SetRect({5, 2, 30, 6});
      return f;
    });
  }
  Probe& probe() { return app_.form_as<Probe>("Probe"); }

  double now_ = 0;
  Record record_;
  ui::Application app_;
  ui::headless::Driver driver_;
};

TEST_F(FormsModelTest, AFormLoadsOnFirstReferenceAndUnloadDiscardsItsValues) {
  EXPECT_FALSE(app_.IsLoaded("Probe"));
  probe().get<ui::TextBox>("Box").SetText("kept");
  EXPECT_EQ(record_.loads, 1);
  EXPECT_FALSE(probe().visible());  // referenced, not shown
  app_.Unload("Probe");
  EXPECT_EQ(probe().get<ui::TextBox>("Box").text(), "");
  EXPECT_EQ(record_.loads, 2);
}

// A backend keeps a window per load of a form; a reloaded form may reuse the
// address of the one it replaced, so only the serial tells them apart.
TEST_F(FormsModelTest, EachLoadOfAFormHasItsOwnSerial) {
  const std::uint64_t first = probe().serial();
  EXPECT_EQ(probe().serial(), first);  // referencing again is the same load
  app_.Reload("Probe");
  const std::uint64_t second = probe().serial();
  EXPECT_NE(second, first);
  EXPECT_NE(app_.form("Other").serial(), second);
}

TEST_F(FormsModelTest, TypingGoesThroughKeyPressThenChange) {
  app_.Show("Probe");
  ASSERT_TRUE(driver_.Type("Probe", "Box", "abxc"));
  EXPECT_EQ(driver_.Text("Probe", "Box"), "ABC");
  EXPECT_EQ(probe().changes, 3);
  probe().get<ui::TextBox>("Box").SetText("set from code");  // fires Change too
  EXPECT_EQ(probe().changes, 4);
}

TEST_F(FormsModelTest, OnlyVisibleEnabledControlsOfVisibleFormsTakeClicks) {
  EXPECT_FALSE(driver_.Click("Probe", "Go"));  // not shown
  app_.Show("Probe");
  probe().control("Go").SetEnabled(false);
  EXPECT_FALSE(driver_.Click("Probe", "Go"));
  probe().control("Go").SetEnabled(true);
  EXPECT_TRUE(driver_.AccessKey("Probe", 'G'));
  EXPECT_EQ(probe().clicks, 1);
}

TEST_F(FormsModelTest, AFormMayUnloadItselfFromItsOwnHandler) {
  app_.Show("Probe");
  ASSERT_TRUE(driver_.Click("Probe", "Self"));
  EXPECT_FALSE(app_.IsLoaded("Probe"));
  EXPECT_TRUE(record_.self_unload_finished);
}

// Keys typed ahead reach a form that one of them closed: they are dropped,
// and the form is neither touched after its end nor loaded again.
TEST_F(FormsModelTest, KeysAfterTheOneThatClosedTheFormAreDropped) {
  app_.Show("Probe");
  ASSERT_TRUE(driver_.Type("Probe", "Box", "ab\rcd"));
  EXPECT_FALSE(app_.IsLoaded("Probe"));
  EXPECT_EQ(record_.loads, 1);
}

TEST_F(FormsModelTest, EventsRunInTheOrderTheyWereRaised) {
  app_.Show("Probe");
  std::vector<std::string> order;
  auto& fast = probe().get<ui::Timer>("Fast");
  fast.SetEnabled(true);
  fast.on_timer = [&] {
    order.push_back("timer");
    app_.Post([&] { order.push_back("raised by the timer"); });
    fast.SetEnabled(false);
  };
  driver_.Tick();
  app_.Post([&] { order.push_back("a later key"); });
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "raised by the timer", "a later key"}));
}

TEST_F(FormsModelTest, OneMillisecondTimersFireEveryTickOthersByInterval) {
  app_.Show("Probe");
  probe().control("Fast").SetEnabled(true);
  probe().control("Slow").SetEnabled(true);
  EXPECT_TRUE(app_.HasFastTimer());
  driver_.Wait(1.0, 10);  // 100 ticks of 10 ms
  EXPECT_EQ(probe().fast_ticks, 100);
  EXPECT_EQ(probe().slow_ticks, 3);  // counted from the first tick, at 10 ms: 260, 510, 760
  probe().control("Fast").SetEnabled(false);
  EXPECT_FALSE(app_.HasFastTimer());
}

TEST_F(FormsModelTest, EventsRaisedInsideAHandlerWaitUntilItEnds) {
  std::vector<int> order;
  app_.Post([&] {
    order.push_back(1);
    app_.Post([&] { order.push_back(3); });
    order.push_back(2);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(FormsModelTest, ModalShowContinuesWhenTheDialogCloses) {
  app_.Show("Probe");
  bool continued = false;
  app_.ShowModal("Other", [&] { continued = true; });
  EXPECT_FALSE(driver_.Click("Probe", "Go"));  // the modal dialog takes every click
  EXPECT_TRUE(driver_.Click("Other", "Go"));
  EXPECT_FALSE(continued);
  app_.Hide("Other");
  EXPECT_TRUE(continued);
  EXPECT_TRUE(driver_.Click("Probe", "Go"));
}

TEST_F(FormsModelTest, PicturesPrintAtThePrintPositionAndCutAtTheEdge) {
  auto& pic = probe().get<ui::Picture>("Pic");
  pic.SetForeColor(ui::kRed);
  pic.current_x = 7;
  pic.Print("ABCDEF", true);
  pic.Print("\xdb");
  EXPECT_EQ(pic.Row(0), "       ABC");
  EXPECT_EQ(pic.Row(1), "\xdb         ");
  EXPECT_EQ(pic.At(7, 0).fore, ui::kRed);
  pic.Print("beyond the last row", true);
  pic.Print("dropped");
  EXPECT_EQ(pic.Row(1).substr(0, 3),
            "\xdb"
            "be");
}

}  // namespace

namespace {

// The keyboard talks to the form in front: the one shown or raised last, or
// the modal dialog while it is up; closing the front form hands it back.
TEST_F(FormsModelTest, TheKeyboardTalksToTheFormInFront) {
  EXPECT_EQ(app_.active_form(), nullptr);
  app_.Show("Probe");
  app_.Show("Other");
  EXPECT_EQ(app_.active_form(), &app_.form("Other"));
  app_.Raise(probe());
  EXPECT_EQ(app_.active_form(), &probe());
  app_.ShowModal("Other", [] {});
  app_.Raise(probe());
  EXPECT_EQ(app_.active_form(), &app_.form("Other"));
  app_.Unload("Other");
  EXPECT_EQ(app_.active_form(), &probe());
  app_.Hide("Probe");
  EXPECT_EQ(app_.active_form(), nullptr);
}

// Stumble: a dialog opened from the full-screen start window vanished behind
// it when the start window was clicked. A window opened from one that
// contains it is owned by it: raising the owner gives it the keyboard but
// leaves the owned window in front, and so does a reload of the owner.
TEST_F(FormsModelTest, AWindowOpenedFromALargerOneStaysInFrontOfIt) {
  app_.Show("Probe");
  app_.Show("Small");
  ui::Form& small = app_.form("Small");
  EXPECT_EQ(small.owner(), "Probe");
  app_.Raise(probe());
  EXPECT_EQ(app_.active_form(), &probe());
  EXPECT_EQ(app_.z_order().back(), &small);
  app_.Raise(small);
  EXPECT_EQ(app_.active_form(), &small);
  app_.Reload("Probe");
  EXPECT_EQ(app_.active_form(), &probe());
  EXPECT_EQ(app_.z_order().back(), &small);
  app_.Hide("Small");
  EXPECT_EQ(app_.active_form(), &probe());
  // Not owned: a window of the same size, and one shown from nothing.
  app_.Show("Other");
  EXPECT_EQ(app_.form("Other").owner(), "");
  app_.Unload("Probe");
  app_.Unload("Other");
  app_.Show("Small");
  EXPECT_EQ(app_.form("Small").owner(), "");
}

}  // namespace
